// A file that exists but cannot be read: its rights taken away, or, for a user who may read
// every file, made a link to a file whose every read fails.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace testfiles {

inline void makeUnreadable(const std::string& name) {
    ::chmod(name.c_str(), 0);
    if (!std::ifstream(name).is_open()) return;
    std::filesystem::remove(name);
    std::filesystem::create_symlink("/proc/self/mem", name);
}

}  // namespace testfiles
