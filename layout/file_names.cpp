/*
 * Splits paths at the last slash or backslash and derives the names of files beside a layout file,
 * changing the file name only and leaving the folder as given.
 */
#include "layout/file_names.h"

#include "layout/diagram_reader.h"
#include "platform/text.h"

namespace {

// Without a separator this is 0: the folder is then empty and the whole path is the name.
size_t fileNameStart(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string folderOfPath(const std::string& path) {
    return path.substr(0, fileNameStart(path));
}

std::string fileNameOfPath(const std::string& path) {
    return path.substr(fileNameStart(path));
}

bool fileNameHolds(const std::string& path, const std::string& text) {
    return plat::toUpperAscii(fileNameOfPath(path)).find(plat::toUpperAscii(text)) != std::string::npos;
}

// With `upperCase`, "x/demo.bws" becomes "x/DEMO.DRM" for ".BWS" to ".DRM".
std::string companionFileName(const std::string& path, const std::string& from, const std::string& to,
                              bool upperCase) {
    const std::string name = fileNameOfPath(path);
    return folderOfPath(path) + replaceIgnoringCase(upperCase ? plat::toUpperAscii(name) : name, from, to);
}

std::string drmFileNameFor(const std::string& layoutName) {
    return companionFileName(layoutName, ".BWS", ".DRM", true);
}

std::string routeFileNameFor(const std::string& layoutName) {
    return companionFileName(layoutName, ".BWS", ".FS", true);
}
