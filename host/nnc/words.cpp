/*
 * Reads nnc's command line by giving the shared reader in common/words.h the two file fields and a
 * test for the version word; read_words passes read_options on as a callback.
 */
#include "nnc/words.h"

#include "common/version.h"
#include "common/words.h"

namespace nnc {
namespace {

// The words other than -version alone.
words read_options(const std::vector<std::string_view>& args) {
    words w;
    w.error =
        host::read_two_files(args, "nnc [-version] <input.p> <output.j>", w.input, w.output, [&](std::string_view a) {
            if (a != host::version_word) return false;
            w.version = true;
            return true;
        });
    return w;
}

}  // namespace

words read_words(const std::vector<std::string_view>& args) { return host::read_tool_words(args, read_options); }

}  // namespace nnc
