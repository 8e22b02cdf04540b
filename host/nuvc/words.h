// The words the driver gives the producer, sorted out before anything is
// compiled. Kept free of clang so that the unit tests can reach it: what
// clang's option table says of a word is asked through a function.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuvc {

enum class role { produce, preprocess };

// What clang's driver makes of one word, as its option table reads it.
inline constexpr int clang_unknown = -1;  // no option of clang's
inline constexpr int clang_driver = -2;   // an option that steers the driver itself (-c, -o, -E...)
// Otherwise: an option of clang's, and how many of the following words it
// takes as its values (0 when they are joined to it).
using clang_table = std::function<int(std::string_view word)>;

// One word of the command line that is not the producer's own, in order:
// an -f word may still name a start-up file.
struct foreign_word {
    std::string text;
    bool maybe_startup = false;  // an -f word: a start-up file if one is found
};

struct words {
    std::string input;
    std::string output;                     // the capsule, or the preprocessed text
    std::string error_file;                 // -r
    std::string portability;                // the portability file (a bare path), unless -nepc
    std::string spec_file;                  // -s, the producer only
    std::string object;                     // -object=: what the unit finally becomes
    bool linked = false;                    // -linked: the object is a program linked in the same run
    bool version = false;                   // -version
    bool not_ansi = false;                  // -not_ansi
    bool nepc = false;                      // -nepc
    bool wsl = false;                       // -wsl
    bool debug = false;                     // -g
    bool headers = false;                   // -H
    std::vector<foreign_word> options;      // -f words and clang's options, in order
    std::vector<std::string> endups;        // what follows each -e, in order
    std::vector<std::string> include_dirs;  // what follows each -I, in order
    std::vector<std::string> errors;        // one message for each word refused
};

// Sorts out the words after the program's name. Never fails outright: every
// word it cannot take leaves a message in errors, so that all of them are
// reported together once the error file is open.
words read_words(role r, std::span<const char* const> args, const clang_table& clang);

// The -f and -e words once the files they name have been looked for.
struct settled {
    std::vector<std::string> startups, endups;  // paths, in order
    std::vector<std::string> clang_words;       // for clang's driver, in order
    bool profile_calls = false;                 // -fprofile-calls, the last of its kind
    bool portable = false;                      // -fportable
    std::vector<std::string> errors;
};

// An -f word is a start-up file when it names one (as given, else found on
// the include directories in order), else one of the producer's own flags,
// else an option of clang's; a word that is none of them is a start-up file
// that cannot be found. An -e word names an end-up file, found the same way.
// is_file tells whether a path names a regular file.
settled settle_words(const words& w, const clang_table& clang, const std::function<bool(const std::string&)>& is_file);

// A file named as given, else found on the include directories in order;
// empty when there is none.
std::string find_startup(std::string_view word, const std::vector<std::string>& include_dirs,
                         const std::function<bool(const std::string&)>& is_file);

}  // namespace nuvc
