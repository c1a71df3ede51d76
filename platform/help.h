// Help files opened with the desktop's handler for their type.
#pragma once
#include <functional>
#include <string>

namespace plat {

// Opens the help file (path as the programs name it, resolved case-insensitively).
// False, with nothing opened, when the file is missing or no handler takes it.
// From a thread other than the GUI thread the request is passed to the GUI thread.
bool openHelpFile(const std::string& path);

// Replaces the desktop handler (tests); an empty function restores it.
void setHelpOpener(std::function<bool(const std::string& absolutePath)> opener);

}  // namespace plat
