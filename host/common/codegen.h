// Code-generation choices that LLVM keeps outside the IR, in the target
// machine's options rather than in the module: the producer records the ones
// its options asked for in the capsule, as the strings of one named metadata
// node, and the installer applies them. Choices that the IR itself carries
// (function attributes such as "frame-pointer", module flags such as the PIC
// and PIE levels) travel in the IR as they are.
#pragma once

#include <string_view>

namespace host {

inline constexpr std::string_view codegen_node = "wyc.codegen";

inline constexpr std::string_view codegen_words[] = {
    "function-sections",  // -ffunction-sections
    "data-sections",      // -fdata-sections
};

// Words of the compatible options (COMPAT-INTERFACE.md): the producer
// writes them when clang's words for the unit ask for them.
//
// Each of these is the prefix of a word whose value follows it.
inline constexpr std::string_view codegen_valued_words[] = {
    "sanitize=",                 // a sanitizer whose instrumentation is a pass (address, thread...)
    "sanitize-option=",          // a word clang gives the sanitizers' passes (-fsanitize-address-use-after-scope,
                                 // -fsanitize-coverage-...), as clang spells it
    "coverage-notes=",           // --coverage, -ftest-coverage: the .gcno file
    "coverage-data=",            // --coverage, -fprofile-arcs: the .gcda file
    "profile-generate=",         // -fprofile-generate[=dir]: where the profile goes (may be empty)
    "profile-use=",              // -fprofile-use=path: the profile an IR-level instrumentation made
    "profile-instr-generate=",   // -fprofile-instr-generate[=file]: the front end's counters to lower
    "compress-debug-sections=",  // -gz[=zlib]
    "debugger-tuning=",          // -glldb, -gsce: the debugger the DWARF is for (gdb needs no word)
};

// And these stand alone.
inline constexpr std::string_view codegen_option_words[] = {
    "no-unique-section-names",     // -fno-unique-section-names
    "no-zero-initialized-in-bss",  // -fno-zero-initialized-in-bss
    "emulated-tls",                // -femulated-tls
    "stack-size-section",          // -fstack-size-section
    "unroll-loops",                // -funroll-loops
    "no-unroll-loops",             // -fno-unroll-loops
    "vectorize-loops",             // -fvectorize (-ftree-vectorize...), asked for rather than left to the level
    "no-vectorize-loops",          // -fno-vectorize
    "vectorize-slp",               // -fslp-vectorize
    "no-vectorize-slp",            // -fno-slp-vectorize
};

// Whether a word is one of the above.
constexpr bool known_codegen_word(std::string_view word) {
    for (std::string_view w : codegen_words)
        if (w == word) return true;
    for (std::string_view w : codegen_option_words)
        if (w == word) return true;
    for (std::string_view prefix : codegen_valued_words)
        if (word.starts_with(prefix)) return true;
    return false;
}

}  // namespace host
