// The words xlat386 takes, read apart from any LLVM so that they can be tested
// on their own.
//
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... [-target=<triple>] <input> <output>
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... [-target=<triple>] -S <input> <object> <assembly>
//   xlat386 -version
//
// The files are the last words, whatever they look like; the options stand
// before them in any order, and of several -O words the last counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xlat386 {

enum class opt_level { O0, O1, O2, O3, Os, Oz };

struct words {
    bool version = false;  // -version: the version line first
    bool debug = false;    // -H: keep the debugging information
    bool nepc = false;     // -E: accepted, changes nothing
    bool object = false;   // -c: the two-file form writes an object, not assembly
    bool both = false;     // -S: an object and its assembly
    opt_level level = opt_level::O2;
    std::string target;    // -target=<triple>: the target installed for; empty: this machine
    std::string input;
    std::string output;    // the object, or in the two-file form without -c the assembly
    std::string assembly;  // with -S
    std::string error;     // why the words cannot be read; empty when they can

    // -version alone: nothing to install.
    bool nothing_to_do() const { return version && input.empty() && error.empty(); }
};

words read_words(const std::vector<std::string_view>& args);

}  // namespace xlat386
