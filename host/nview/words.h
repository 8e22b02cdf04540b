// The words nview takes, read apart from any LLVM so that they can be tested
// on their own.
//
//   nview [-version] [-g] <input> <output>
//   nview -version
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace nview {

struct words {
    bool version = false;  // -version: the version line first
    bool debug = false;    // -g: keep the source locations
    std::string input;
    std::string output;
    std::string error;  // why the words cannot be read; empty when they can

    // -version alone: nothing to print.
    bool nothing_to_do() const { return version && input.empty() && error.empty(); }
};

words read_words(const std::vector<std::string_view>& args);

}  // namespace nview
