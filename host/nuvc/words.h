// The words the driver gives the producer, sorted out before anything is
// compiled. Kept free of clang so that the unit tests can reach it.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace nuvc {

enum class role { produce, preprocess };

struct words {
    std::string input;
    std::string output;       // the capsule, or the preprocessed text
    std::string error_file;   // -r
    std::string portability;  // the portability file (a bare path), unless -nepc
    std::string spec_file;    // -s, the producer only
    bool version = false;     // -version
    bool not_ansi = false;    // -not_ansi
    bool nepc = false;        // -nepc
    bool wsl = false;         // -wsl
    bool debug = false;       // -g
    bool headers = false;     // -H
    std::vector<std::string> startups;  // what follows each -f, in order
    std::vector<std::string> endups;    // what follows each -e, in order
    std::vector<std::string> include_dirs;  // what follows each -I, in order
    std::vector<std::string> errors;    // one message for each word refused
};

// Sorts out the words after the program's name. Never fails outright: every
// word it cannot take leaves a message in errors, so that all of them are
// reported together once the error file is open.
words read_words(role r, std::span<const char* const> args);

}  // namespace nuvc
