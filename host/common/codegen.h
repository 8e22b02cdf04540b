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

}  // namespace host
