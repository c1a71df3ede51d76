// Paths as the programs name them: relative to the installation folder (the current
// folder), with backslashes, in any letter case ("STELLWERK\X.DRM" lies on disk as
// "Stellwerk/x.drm"). The fixed base folder "C:\Velprojekt_V4_520" maps to the
// installation's base folder.
#pragma once
#include <string>

namespace plat {

// Backslashes become slashes; "C:\Velprojekt_V4_520" (any case) becomes baseFolder().
std::string toPosixPath(const std::string& path);
// toPosixPath, then every component that does not exist as written is looked up
// case-insensitively in its parent folder. Components that exist in no case are kept as
// written (so the result can be used to create a new file).
std::string resolvePath(const std::string& path);
bool fileExists(const std::string& path);    // resolves, regular file
bool folderExists(const std::string& path);  // resolves
// True when anything at all lies at the path (file, folder, link, even a broken one).
bool pathOccupied(const std::string& path);  // resolves
// Creates the folder (its parent must exist); true when it exists afterwards.
bool createFolder(const std::string& path);
int64_t fileSize(const std::string& path);  // -1 when missing

// The installation's base folder; defaults to the current folder.
std::string baseFolder();
void setBaseFolder(const std::string& folder);
std::string currentFolder();
// A full path (as a requester answers) as the programs name their files: relative to the
// current folder when it lies below it, with backslashes.
std::string toProgramPath(const std::string& path);

// A name a server or file supplies, relative to the installation folder: refused (false)
// when it is absolute, carries a drive letter or a ".." component.
bool isSafeRelativePath(const std::string& path);

}  // namespace plat
