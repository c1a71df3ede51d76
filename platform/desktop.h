// Handing addresses and folders to the desktop: web pages to the user's browser, folders to
// the file manager.
#pragma once
#include <functional>
#include <string>

namespace plat {

// Opens an http(s) address in the desktop browser; false for other schemes or when no
// handler takes it.
bool openUrl(const std::string& url);
// Shows a folder in the desktop file manager; false when it is missing or nothing opens it.
bool openFolder(const std::string& folder);

// Replaces the desktop for both calls (tests); an empty function restores it.
void setDesktopOpener(std::function<bool(const std::string& urlOrFolder)> opener);

}  // namespace plat
