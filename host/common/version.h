// -version, which every tool of the tree takes among its options: the tool
// writes its version line on standard error and goes on with its work, so
// that the driver's -V (the environment Versions) shows every tool of a
// build without stopping it. Given nothing else, the tool has nothing more
// to do and leaves with status 0.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::string_view version_word = "-version";

// Whether the words are -version and nothing else.
inline bool only_version(const std::vector<std::string_view>& words) {
    return !words.empty() &&
           std::all_of(words.begin(), words.end(), [](std::string_view w) { return w == version_word; });
}

// "<tool>: version <n> (<what> of wyc, on LLVM <n>)" on standard error.
void print_version(std::string_view what);

}  // namespace host
