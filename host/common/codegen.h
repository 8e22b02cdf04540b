// Code-generation choices that LLVM keeps outside the IR, in the target
// machine's options, the pass pipeline's tuning and the instrumentation passes
// that clang's back end adds rather than the module: the producer records the
// ones its options asked for in the capsule, as the strings of one named
// metadata node, and the installer applies them. Choices that the IR itself
// carries (function attributes such as "frame-pointer", module flags such as
// the PIC and PIE levels) travel in the IR as they are.
//
// A word is a name alone, or "<name>=<value>" for the names that take one.
#pragma once

#include <string_view>

namespace host {

inline constexpr std::string_view codegen_node = "wyc.codegen";

struct codegen_word {
    std::string_view name;
    bool value;  // "<name>=<value>"; otherwise the name stands alone
};

inline constexpr codegen_word codegen_words[] = {
    // The target machine.
    {"function-sections", false},           // -ffunction-sections
    {"data-sections", false},               // -fdata-sections
    {"no-zero-initialized-in-bss", false},  // -fno-zero-initialized-in-bss
    {"no-unique-section-names", false},     // -fno-unique-section-names
    {"stack-size-section", false},          // -fstack-size-section
    {"stack-usage", true},                  // -fstack-usage: the .su file
    {"emulated-tls", false},                // -femulated-tls
    {"no-addrsig", false},                  // -fno-addrsig
    {"force-dwarf-frame", false},           // -fforce-dwarf-frame
    {"dwarf64", false},                     // -gdwarf64
    {"compress-debug-sections", true},      // -gz[=zlib|none]
    {"split-machine-functions", false},     // -fsplit-machine-functions
    {"align-loops", true},                  // -falign-loops=<bytes>
    {"binutils-version", true},             // -fbinutils-version=<major.minor|none>
    {"debugger-tuning", true},              // -glldb, -gsce, -gdbx (gdb, the default, needs no word)
    // The optimisation pipeline: absent, the level decides as clang's does.
    {"opt-level", true},            // the level the unit was produced at (0 1 3 s z; none: 2),
                                    // the installer's when its own command line names none
    {"unroll-loops", false},        // -funroll-loops
    {"no-unroll-loops", false},     // -fno-unroll-loops
    {"vectorize-loops", false},     // -fvectorize
    {"no-vectorize-loops", false},  // -fno-vectorize
    {"vectorize-slp", false},       // -fslp-vectorize
    {"no-vectorize-slp", false},    // -fno-slp-vectorize
    // Instrumentation.
    {"sanitize", true},                   // one -fsanitize= name
    {"sanitize-option", true},            // one option of those sanitizers, as clang spells it
    {"coverage-notes", true},             // -ftest-coverage: the .gcno file
    {"coverage-data", true},              // -fprofile-arcs: the .gcda file
    {"profile-update", true},             // -fprofile-update=single|atomic|prefer-atomic
    {"profile-filter-files", true},       // -fprofile-filter-files=<regexes>
    {"profile-exclude-files", true},      // -fprofile-exclude-files=<regexes>
    {"profile-generate", true},           // -fprofile-generate[=<dir>]: the file (<dir>/default_%m.profraw), or empty
    {"cs-profile-generate", true},        // -fcs-profile-generate[=<dir>]: the same
    {"profile-use", true},                // -fprofile-use[=<path>]: a file, a directory, or empty
    {"profile-remapping-file", true},     // -fprofile-remapping-file=<path>
    {"profile-instr-generate", true},     // -fprofile-instr-generate[=<file>]: the file, or empty
    {"debug-info-for-profiling", false},  // -fdebug-info-for-profiling
};

// Whether the producer may write a word: one of the names above, with a
// value where it takes one (an empty value included).
constexpr bool known_codegen_word(std::string_view word) {
    std::size_t eq = word.find('=');
    for (const codegen_word& w : codegen_words)
        if (w.name == word.substr(0, eq) && w.value == (eq != std::string_view::npos)) return true;
    return false;
}

}  // namespace host
