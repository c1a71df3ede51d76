// What a shell command prints on its standard output (tools such as pdftotext read back what a
// test printed).
#pragma once
#include <cstdio>
#include <memory>
#include <string>

namespace testsupport {

inline std::string shellOutput(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
    if (!p) return out;
    char buf[512];
    while (fgets(buf, sizeof buf, p.get())) out += buf;
    return out;
}

}  // namespace testsupport
