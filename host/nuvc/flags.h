// Code-generation flags that reach the producer as start-up file words.
//
// The driver takes every -f option of the command line for a producer
// start-up file, and makefiles pass -fPIC, -fno-common and the like. A -f
// word that names a file is a start-up file; one that names no file but is
// a flag of this table is taken as that flag; anything else is a missing
// start-up file.
//
// Each flag sets one or more groups, a group being one choice of the
// compilation (the relocation model, the signedness of char...): the last
// flag given for a group wins, and a group that no flag names keeps its
// default, the choice clang makes at -O2 for this machine.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvc {

struct codegen_flag {
    std::string_view flag;     // the whole word, -f included
    std::string_view group;    // empty: the flag adds its words, whatever else is given
    std::string_view words;    // the compiler's words for it, split at blanks
    std::string_view codegen;  // a word for the installer (common/codegen.h), or empty
};

struct group_default {
    std::string_view group;
    std::string_view words;
};

// Flags whose rows are found by prefix: the word itself is the compiler's
// word (-fno-builtin-memcpy).
inline constexpr std::string_view prefix_flags[] = {"-fno-builtin-"};

// The rows of a flag (empty when it is none of ours).
std::vector<const codegen_flag*> find_flag(std::string_view word);

// The compiler's words and the installer's words for the flags chosen, in
// the order given.
struct codegen_choice {
    std::vector<std::string> words;
    std::vector<std::string> codegen;
};
codegen_choice settle_flags(const std::vector<std::string>& flags);

// What a -f (or -e) word stands for.
enum class startup_kind { file, flag, missing };

struct startup_word {
    startup_kind kind;
    std::string path;  // the file found, for kind file
};

// A word names a file as given, else one found on the include directories
// in order; failing that it is a flag of the table (only when flags may be
// given: not for end-up words), else it is missing. is_file tells whether
// a path names a regular file.
startup_word resolve_startup(std::string_view word, const std::vector<std::string>& include_dirs,
                             bool flags_allowed, const std::function<bool(const std::string&)>& is_file);

}  // namespace nuvc
