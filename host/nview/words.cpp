#include "nview/words.h"

#include "common/version.h"

namespace nview {

words read_words(const std::vector<std::string_view>& args) {
    words w;
    if (host::only_version(args)) {
        w.version = true;
        return w;
    }
    std::size_t n = args.size();
    if (n < 2) {
        w.error = "no input and output (nview [-g] <input> <output>)";
        return w;
    }
    for (std::size_t i = 0; i + 2 < n; ++i) {
        if (args[i] == "-g")
            w.debug = true;
        else if (args[i] == host::version_word)
            w.version = true;
        else {
            w.error = args[i].substr(0, 1) == "-" ? "unknown option " + std::string(args[i])
                                                  : "unexpected word " + std::string(args[i]) + " before the files";
            return w;
        }
    }
    w.input = args[n - 2];
    w.output = args[n - 1];
    if (w.input.empty() || w.output.empty()) w.error = "a file name is empty";
    return w;
}

}  // namespace nview
