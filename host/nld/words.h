// The words nld takes, read apart from any LLVM so that they can be tested on
// their own.
//
//   nld [-version] [-target=<triple>] [-L<dir>]... [-l<name>]... [-a] [-k tag <name>]... -o <output> <input>...
//   nld -version
//
// Every word after the output is an input capsule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nld {

struct words {
    bool version = false;              // -version: the version line first
    std::string target;                // -target=<triple>: linked for it; empty: this machine
    std::vector<std::string> libdirs;  // -L<dir>, searched in order
    std::vector<std::string> libs;     // -l<name>, linked in order
    bool hide = false;                 // -a: every external definition hidden...
    std::vector<std::string> kept;     // ...but these (-k tag <name>)
    std::string output;
    std::vector<std::string> inputs;  // linked whole, in order
    std::string error;                // why the words cannot be read; empty when they can

    // -version alone: nothing to link.
    bool nothing_to_do() const { return version && output.empty() && error.empty(); }
};

words read_words(const std::vector<std::string_view>& args);

// The file that -l<name> names in a library directory: lib<name>.nuv.
std::string library_file_name(std::string_view name);

// The first directory's lib<name>.nuv that is a regular file, or "" when none
// of the directories holds one.
std::string find_library(const std::vector<std::string>& dirs, std::string_view name);

}  // namespace nld
