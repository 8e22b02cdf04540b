// The words xlat386 takes, read apart from any LLVM so that they can be tested
// on their own.
//
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... [-Wa,<option>]... [-target=<triple>] <input> <output>
//   xlat386 [-version] [-H] [-E] [-c] [-O<level>]... [-Wa,<option>]... [-target=<triple>]
//           -S <input> <object> <assembly>
//   xlat386 -version
//
// The files are the last words, whatever they look like; the options stand
// before them in any order, and of several -O words the last counts.
// -Wa, takes options of the integrated assembler, several separated by
// commas, as a C compiler's driver hands them to its assembler.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xlat386/choices.h"

namespace xlat386 {

enum class opt_level { O0, O1, O2, O3, Os, Oz };

// The options of the integrated assembler that mean something for the
// object it writes, with clang's meaning. --gdwarf-<n> and -g ask an
// assembler to describe assembly sources, which compiled code is not.
struct assembler_options {
    bool noexecstack = false;               // --noexecstack
    std::optional<compression> compress;    // --compress-debug-sections[=<kind>], --nocompress-debug-sections
    bool relax_relocations = true;          // -mrelax-relocations=yes|no
    bool fatal_warnings = false;            // --fatal-warnings
    bool no_warn = false;                   // --no-warn, -W
    std::vector<std::string> include_dirs;  // -I<dir>, -I <dir>: for .include in inline assembly
};

struct words {
    bool version = false;  // -version: the version line first
    bool debug = false;    // -H: keep the debugging information
    bool nepc = false;     // -E: accepted, changes nothing
    bool object = false;   // -c: the two-file form writes an object, not assembly
    bool both = false;     // -S: an object and its assembly
    opt_level level = opt_level::O2;
    bool level_given = false;  // a -O word: otherwise the capsule's own level, if it says one
    assembler_options assembler;
    std::string target;  // -target=<triple>: the target installed for; empty: this machine
    std::string input;
    std::string output;    // the object, or in the two-file form without -c the assembly
    std::string assembly;  // with -S
    std::string error;     // why the words cannot be read; empty when they can

    // -version alone: nothing to install.
    bool nothing_to_do() const { return version && input.empty() && error.empty(); }
};

words read_words(const std::vector<std::string_view>& args);

// The level a word -O<x> names, if it is one.
std::optional<opt_level> level_named(std::string_view word);

}  // namespace xlat386
