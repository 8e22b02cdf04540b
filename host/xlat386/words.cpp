#include "xlat386/words.h"

#include "common/version.h"
#include "common/words.h"

namespace xlat386 {
namespace {

struct level_word {
    std::string_view word;
    opt_level level;
};

constexpr level_word level_words[] = {
    {"-O0", opt_level::O0}, {"-O1", opt_level::O1}, {"-O2", opt_level::O2},
    {"-O3", opt_level::O3}, {"-Os", opt_level::Os}, {"-Oz", opt_level::Oz},
};

constexpr std::string_view target_word = "-target=";

bool option(words& w, std::string_view a) {
    if (a == "-H")
        w.debug = true;
    else if (a == "-E")
        w.nepc = true;
    else if (a == "-c")
        w.object = true;
    else if (a == host::version_word)
        w.version = true;
    else if (a.starts_with(target_word) && a.size() > target_word.size())
        w.target = a.substr(target_word.size());
    else {
        for (const level_word& l : level_words)
            if (a == l.word) {
                w.level = l.level;
                return true;
            }
        return false;
    }
    return true;
}

}  // namespace

words read_words(const std::vector<std::string_view>& args) {
    words w;
    w.version = host::only_version(args);
    if (w.version) return w;
    std::size_t n = args.size();
    std::size_t options_end;
    if (n >= 4 && args[n - 4] == "-S") {
        w.both = true;
        w.input = args[n - 3];
        w.output = args[n - 2];
        w.assembly = args[n - 1];
        options_end = n - 4;
    } else if (n >= 2) {
        w.input = args[n - 2];
        w.output = args[n - 1];
        options_end = n - 2;
    } else {
        w.error = "no input and output (xlat386 [options] <input> <output>)";
        return w;
    }
    for (std::size_t i = 0; i < options_end; ++i) {
        std::string_view a = args[i];
        if (a == "-S") {
            w.error = "-S stands right before the input, the object and the assembly file";
            return w;
        }
        if (!option(w, a)) {
            w.error = host::refused_word(a);
            return w;
        }
    }
    if (w.input.empty() || w.output.empty() || (w.both && w.assembly.empty())) w.error = "a file name is empty";
    return w;
}

}  // namespace xlat386
