// What the words readers of the tools share: most tools take their options
// first and their files last, whatever those look like, and refuse any word
// they do not know in the same terms. Free of LLVM, for the unit tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// Why a word that stands before the files is refused.
inline std::string refused_word(std::string_view word) {
    return word.substr(0, 1) == "-" ? "unknown option " + std::string(word)
                                    : "unexpected word " + std::string(word) + " before the files";
}

// Reads "[options] <input> <output>": the files are the last two words, and
// option(word) says whether the tool takes a word before them. Gives back
// why the words cannot be read, or "" when they can; usage is the form the
// message shows when the files are missing.
template <class Option>
std::string read_two_files(const std::vector<std::string_view>& args, std::string_view usage, std::string& input,
                           std::string& output, Option option) {
    std::size_t n = args.size();
    if (n < 2) return "no input and output (" + std::string(usage) + ")";
    for (std::size_t i = 0; i + 2 < n; ++i)
        if (!option(args[i])) return refused_word(args[i]);
    input = args[n - 2];
    output = args[n - 1];
    return input.empty() || output.empty() ? "a file name is empty" : "";
}

}  // namespace host
