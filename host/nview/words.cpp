/*
 * Reads nview's words by handing the shared host readers a callback that sets debug or version and
 * returns false for a word it does not know; a refusal comes back in error.
 */
#include "nview/words.h"

#include "common/version.h"
#include "common/words.h"

namespace nview {
namespace {

// The words other than -version alone.
words read_options(const std::vector<std::string_view>& args) {
    words w;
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

}  // namespace

words read_words(const std::vector<std::string_view>& args) { return host::read_tool_words(args, read_options); }

}  // namespace nview
