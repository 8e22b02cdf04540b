#include "nview/words.h"

#include "common/version.h"
#include "common/words.h"

namespace nview {

words read_words(const std::vector<std::string_view>& args) {
    words w;
    w.version = host::only_version(args);
    if (w.version) return w;
    w.error = host::read_two_files(args, "nview [-g] <input> <output>", w.input, w.output, [&](std::string_view a) {
        if (a == "-g")
            w.debug = true;
        else if (a == host::version_word)
            w.version = true;
        else
            return false;
        return true;
    });
    return w;
}

}  // namespace nview
