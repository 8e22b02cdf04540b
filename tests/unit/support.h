// Small helpers the unit tests share.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

// The whole content of a file ("" when it cannot be read).
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Whether the path itself exists (a dangling link counts).
inline bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The string pool never frees: a string too long for its blocks gets a block
// of its own, which a test may leave unreferenced once a setting is restored.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
using pool_strings_kept = __lsan::ScopedDisabler;
#else
struct pool_strings_kept {};
#endif
