// The compiler's words: what clang's driver makes of the command line
// (clang_driver.h), merged with what the producer sets itself, and read
// back for the installer's code-generation words. Kept free of clang so
// that the unit tests can reach it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuvc {

struct producer_words {
    // The producer's own -W words: before the command line's, which win.
    std::vector<std::string> warnings;
    // The system include words (system.h), and those that clang's driver
    // gave for them when the tree was configured: while the driver still
    // gives those, the producer's stand in their place.
    std::span<const std::string_view> system_words;
    std::span<const std::string_view> configured_words;
    std::vector<std::string> include_dirs;  // -I, searched in this order before the system's
    bool writable_strings = false;          // -wsl
};

struct merged_words {
    std::vector<std::string> args;
    std::size_t own_warnings = 0;  // the first warning options are the producer's own
};

// The driver's words (after -cc1) with the producer's merged in: the capsule
// is the IR as at the level asked before any pass runs, the AST stays whole
// for the producer's own checks, no object is named, the producer's include
// directories and warnings stand where they take effect.
merged_words merge_words(std::span<const std::string> driver, const producer_words& own);

// The choices among the compiler's words that the IR cannot carry, as the
// installer's words (common/codegen.h), in the order of the words, and the
// sanitizers' options among the words given to clang's driver. The coverage,
// profile and stack usage files are the producer's to name (they need the
// compiler's reading of the words), and so are the vectorizers.
std::vector<std::string> codegen_words(std::span<const std::string> args, std::span<const std::string> given);

}  // namespace nuvc
