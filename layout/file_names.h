// The names of the files that go with a file (a diagram's detector and route files, a route
// file's backup, the name an older file is converted to, the desk's state files), derived
// from the file name alone: the folders are kept as written, so a folder named
// "hall.bws-files" or "Anlagen.v3" never becomes part of a name.
#pragma once
#include <string>

// The folder of a path as the programs name it (either separator), with its last separator;
// "" when the path names a file alone.
std::string folderOfPath(const std::string& path);
// What follows the last separator.
std::string fileNameOfPath(const std::string& path);
// True when the file name holds `text` (letter case ignored).
bool fileNameHolds(const std::string& path, const std::string& text);

// `path` with every `from` in its file name replaced by `to`, letter case ignored; with
// `upperCase` the file name is upper-cased first (as the readers name a diagram's companions:
// on disk a name resolves in any case).
std::string companionFileName(const std::string& path, const std::string& from, const std::string& to,
                              bool upperCase = false);

// A diagram's companions as every reader names them: its file name upper-cased with ".BWS"
// replaced by ".DRM" and by ".FS".
std::string drmFileNameFor(const std::string& layoutName);
std::string routeFileNameFor(const std::string& layoutName);
