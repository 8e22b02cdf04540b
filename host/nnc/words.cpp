#include "nnc/words.h"

#include "common/version.h"
#include "common/words.h"

namespace nnc {

words read_words(const std::vector<std::string_view>& args) {
    words w;
    w.version = host::only_version(args);
    if (w.version) return w;
    w.error = host::read_two_files(args, "nnc [-version] <input.p> <output.j>", w.input, w.output,
                                   [&](std::string_view a) {
                                       if (a != host::version_word) return false;
                                       w.version = true;
                                       return true;
                                   });
    return w;
}

}  // namespace nnc
