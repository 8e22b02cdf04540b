// -version, which every tool of the tree takes among its options: the tool
// writes its version line on standard error and goes on with its work, so
// that the driver's -V (the environment Versions) shows every tool of a
// build without stopping it. Given nothing else, the tool has nothing more
// to do and leaves with status 0.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/message.h"

namespace host {

inline constexpr std::string_view version_word = "-version";

// Whether the words are -version and nothing else.
inline bool only_version(const std::vector<std::string_view>& words) {
    return !words.empty() &&
           std::all_of(words.begin(), words.end(), [](std::string_view w) { return w == version_word; });
}

// How every tool's reading of its words starts: -version alone (once or
// more) asks for the version line and nothing else, whatever the tool's other
// words would need; any other words are read(args). Words has the tool's
// version flag.
template <class Words>
Words read_tool_words(const std::vector<std::string_view>& args, Words (*read)(const std::vector<std::string_view>&)) {
    if (!only_version(args)) return read(args);
    Words w;
    w.version = true;
    return w;
}

// "<tool>: version <n> (<what> of wyc, on <base> <n>)", the number LLVM's;
// without a base, for a tool with no LLVM in it, "<tool>: version <n> (<what>
// of wyc)".
std::string version_line(std::string_view what, std::string_view base = "");

// The version line of a tool built on LLVM, on standard error.
void print_version(std::string_view what);

// How a tool starts: its name taken for messages, its words read, the version
// line when they ask for it; then the tool leaves, with status 0 when that is
// all they ask, with the reason when they cannot be read. Words is the
// tool's own reading, with its version, error and nothing_to_do().
template <class Words>
Words start_tool(int argc, char** argv, Words (*read)(const std::vector<std::string_view>&), std::string_view what) {
    set_tool_name(argv[0]);
    Words w = read({argv + 1, argv + argc});
    if (w.version) print_version(what);
    if (w.nothing_to_do()) std::exit(0);
    if (!w.error.empty()) fatal("%s", w.error.c_str());
    return w;
}

}  // namespace host
