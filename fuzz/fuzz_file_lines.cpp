// The file-line receiver: the fuzz bytes as a file transfer from the server. The first line
// is the announcement: "1" and a timetable name, or any other character and a layout name.
// Each further line (LF or CRLF) is one received line; a line without "!" gets the sender's
// frame "<length>!line!" first, so that a plain file with an end line is a good seed.
#include <string>

#include "desk/server/server_link.h"
#include "desk/server/server_protocol.h"
#include "fuzz/fuzz_support.h"
#include "layout/operation_state.h"
#include "layout/tables.h"

namespace {

std::string framed(const std::string& line) {
    if (line.find('!') != std::string::npos) return line;
    return std::to_string(line.size() + 2) + "!" + line + "!";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::enterInstallFolder(argc, argv);
    createLayoutTables();
    ListenAnlegenPr();
    // Without a connection the fetches after a layout arrived give up at once.
    serverTimes.fetch = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    const auto nextLine = [&](std::string& line) {
        if (pos >= input.size()) return false;
        size_t end = input.find('\n', pos);
        if (end == std::string::npos) end = input.size();
        line = input.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        return true;
    };
    std::string announcement;
    if (!nextLine(announcement) || announcement.empty()) return 0;
    const int mode = announcement[0] == '1' ? 1 : 0;
    receiveServerFile(announcement.substr(1), mode, [&](std::string& text) {
        std::string line;
        if (!nextLine(line)) return false;
        const std::string bytes = framed(line);
        text = fileLine::text(bytes.data(), bytes.size());
        return true;
    });
    fuzz::removeNewFiles();
    return 0;
}
