// The words nnc takes, read apart from any LLVM so that they can be tested on
// their own.
//
//   nnc [-version] <input> <output>
//   nnc -version
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nnc {

struct words {
    bool version = false;  // -version: the version line first
    std::string input;     // notation text
    std::string output;    // the capsule
    std::string error;     // why the words cannot be read; empty when they can

    // -version alone: nothing to compile.
    bool nothing_to_do() const { return version && input.empty() && error.empty(); }
};

words read_words(const std::vector<std::string_view>& args);

}  // namespace nnc
