/*
 * Turns the command's words into one `words` record. The file names are taken from the end first,
 * which fixes where the options stop; the options are then read from left to right, each -Wa, word
 * by assembler_list and the others by option(). The first word that fails sets `error` and ends
 * the reading, with the fields set so far left as they are.
 */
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

// -Wa,<option>: one row a spelling, its value after "=" where it takes
// one; a reading gives false for a value it cannot take.
struct assembler_word {
    std::string_view spelling;
    // Tells apart two rows of one spelling: --compress-debug-sections alone means zlib, with "="
    // it names its kind.
    bool value;
    bool (*apply)(assembler_options&, std::string_view value);
};

template <bool assembler_options::*member>
bool turn_on(assembler_options& a, std::string_view) {
    a.*member = true;
    return true;
}

// --nocompress-debug-sections stores compression::none rather than emptying the field: empty means
// that no word was given, and the installer then falls back on the capsule's own choice.
template <compression kind>
bool compress(assembler_options& a, std::string_view) {
    a.compress = kind;
    return true;
}

// An unknown kind leaves the field empty, which is also how the failure is told.
bool compress_named(assembler_options& a, std::string_view v) {
    a.compress = compression_named(v);
    return a.compress.has_value();
}

// Any value but "yes" turns the field off; only the result tells "no" from a value that is
// refused.
bool relax(assembler_options& a, std::string_view v) {
    a.relax_relocations = v == "yes";
    return v == "yes" || v == "no";
}

// For assembly sources, which compiled code is not.
bool describe_sources(assembler_options&, std::string_view) { return true; }

constexpr assembler_word assembler_words[] = {
    {"--noexecstack", false, turn_on<&assembler_options::noexecstack>},
    {"--compress-debug-sections", false, compress<compression::zlib>},
    {"--compress-debug-sections", true, compress_named},
    {"--nocompress-debug-sections", false, compress<compression::none>},
    {"-mrelax-relocations", true, relax},
    {"--fatal-warnings", false, turn_on<&assembler_options::fatal_warnings>},
    {"--no-warn", false, turn_on<&assembler_options::no_warn>},
    {"-W", false, turn_on<&assembler_options::no_warn>},
    {"-g", false, describe_sources},
    {"--gen-debug", false, describe_sources},
    {"--gdwarf-2", false, describe_sources},
    {"--gdwarf-3", false, describe_sources},
    {"--gdwarf-4", false, describe_sources},
    {"--gdwarf-5", false, describe_sources},
};

// Reads the options of one -Wa, word; gives back why it cannot, or "".
std::string assembler_list(assembler_options& a, std::string_view word) {
    // Drops the four characters of "-Wa,".
    std::string_view list = word.substr(4);
    // Set by a lone -I: the next item is then a directory whatever it looks like, so -Wa,-I,-g
    // names the directory "-g".
    bool dir_next = false;
    for (;;) {
        std::size_t comma = list.find(',');
        std::string_view o = list.substr(0, comma);
        if (dir_next || (o.substr(0, 2) == "-I" && o.size() > 2)) {
            // Reached with an empty item only after a lone -I, as in "-Wa,-I,".
            if (o.empty()) return std::string(word) + ": -I names no directory";
            a.include_dirs.emplace_back(dir_next ? o : o.substr(2));
            dir_next = false;
        } else if (o == "-I") {
            dir_next = true;
        } else if (o.empty()) {
            // Covers "-Wa," alone, two commas in a row and a trailing comma, which leaves an empty
            // last item.
            return std::string(word) + ": an option is empty";
        } else {
            spelled s = spelling_of(o);
            const assembler_word* row = row_spelled(assembler_words, s);
            if (!row) return std::string(word) + ": the integrated assembler knows no option " + std::string(o);
            if (!row->apply(a, s.value))
                return std::string(word) + ": " + std::string(s.value) + " is no value for " + std::string(s.name);
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    // A lone -I must find its directory within the same word; it does not reach into the next -Wa,
    // word.
    return dir_next ? std::string(word) + ": -I names no directory" : "";
}

constexpr std::string_view target_word = "-target=";

// Gives false for a word it does not know, which the caller refuses. "-target=" with nothing after
// it ends there too, as it is no level either.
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
        std::optional<opt_level> level = level_named(a);
        if (!level) return false;
        // Each level overwrites the one before, so the last counts; level_given keeps the
        // capsule's own level from replacing it.
        w.level = *level;
        w.level_given = true;
    }
    return true;
}

}  // namespace

// The whole word must match, so "-O" and "-O4" name no level. The installer also calls this, with
// "-O" put before the level a capsule was produced at.
std::optional<opt_level> level_named(std::string_view word) {
    for (const level_word& l : level_words)
        if (word == l.word) return l.level;
    return std::nullopt;
}

namespace {

// The words other than -version alone.
words read_options(const std::vector<std::string_view>& args) {
    words w;
    std::size_t n = args.size();
    std::size_t options_end;
    // Found by its place from the end: in "-H -S a b c", n is 5, args[1] is -S and options_end is
    // 1, which leaves only -H to read as an option.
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
        // A -S anywhere else, as in "-S a b", where the last two words are taken as the files and
        // -S is left among the options.
        if (a == "-S") {
            w.error = "-S stands right before the input, the object and the assembly file";
            return w;
        }
        if (a.substr(0, 4) == "-Wa,") {
            // Several -Wa, words add to the same record; an empty result means that this one was
            // read whole.
            w.error = assembler_list(w.assembler, a);
            if (!w.error.empty()) return w;
            continue;
        }
        if (!option(w, a)) {
            w.error = host::refused_word(a);
            return w;
        }
    }
    // Checked last, so a bad option is reported before an empty file name.
    if (w.input.empty() || w.output.empty() || (w.both && w.assembly.empty())) w.error = "a file name is empty";
    return w;
}

}  // namespace

words read_words(const std::vector<std::string_view>& args) { return host::read_tool_words(args, read_options); }

}  // namespace xlat386
