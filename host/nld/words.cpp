/*
 * Turns the command line into a words record in one pass from left to right: options up to -o and
 * its file, then inputs. The first unreadable word ends the pass with a reason in error, leaving
 * the other fields partly filled. Library lookup is separate and tests the disk, directory by
 * directory.
 */
#include "nld/words.h"

#include <sys/stat.h>

#include "common/version.h"

namespace nld {
namespace {

// A word shorter than prefix is simply unequal, because substr stops at its end.
bool starts(std::string_view w, std::string_view prefix) { return w.substr(0, prefix.size()) == prefix; }

// The words other than -version alone.
words read_options(const std::vector<std::string_view>& args) {
    words w;
    std::size_t i = 0;
    // Setting output ends the loop, so later words become inputs even when they begin with "-".
    for (; i < args.size() && w.output.empty(); ++i) {
        std::string_view a = args[i];
        if (a == "-o") {
            if (i + 1 == args.size()) {
                w.error = "-o needs an output file";
                return w;
            }
            w.output = args[++i];
            if (w.output.empty()) {
                w.error = "-o names no file";
                return w;
            }
        } else if (a == host::version_word) {
            w.version = true;
        } else if (starts(a, "-target=") && a.size() > 8) {
            // The prefix is 8 characters long; a bare "-target=" falls through to the unknown
            // option error.
            w.target = a.substr(8);
        } else if (a == "-a") {
            w.hide = true;
        } else if (a == "-k") {
            // Both operands must exist: with -k at index 0, three words pass and two fail.
            if (i + 2 >= args.size()) {
                w.error = "-k needs the kind and the name to keep (-k tag main)";
                return w;
            }
            if (args[i + 1] != "tag") {
                w.error = "-k " + std::string(args[i + 1]) + ": nld keeps only tags (-k tag <name>)";
                return w;
            }
            w.kept.emplace_back(args[i + 2]);
            i += 2;
        } else if (starts(a, "-L")) {
            if (a.size() == 2) {
                w.error = "-L needs a directory (-L<dir>)";
                return w;
            }
            w.libdirs.emplace_back(a.substr(2));
        } else if (starts(a, "-l")) {
            if (a.size() == 2) {
                w.error = "-l needs a library name (-l<name>)";
                return w;
            }
            w.libs.emplace_back(a.substr(2));
        } else if (starts(a, "-")) {
            w.error = "unknown option " + std::string(a);
            return w;
        } else {
            w.error = "input " + std::string(a) + " stands before -o <output>";
            return w;
        }
    }
    // Reached without an output when the words run out first; error then keeps nothing_to_do()
    // false even if -version was seen.
    if (w.output.empty()) {
        w.error = "no output file (-o <output>)";
        return w;
    }
    for (; i < args.size(); ++i) w.inputs.emplace_back(args[i]);
    if (w.inputs.empty()) w.error = "no input capsule after -o " + w.output;
    return w;
}

}  // namespace

words read_words(const std::vector<std::string_view>& args) { return host::read_tool_words(args, read_options); }

std::string library_file_name(std::string_view name) { return "lib" + std::string(name) + ".nuv"; }

std::string find_library(const std::vector<std::string>& dirs, std::string_view name) {
    for (const std::string& dir : dirs) {
        std::string path = dir + "/" + library_file_name(name);
        struct stat st;
        // stat follows symbolic links, so a link to a regular file counts, while a directory of
        // that name is passed over.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return "";
}

}  // namespace nld
