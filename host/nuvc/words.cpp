/*
 * Sorts the command line in two passes. read_words classifies the words without looking at any
 * file: it fills the fields of words, keeps -f words and clang's options together in one ordered
 * list, and collects a message for what it refuses. settle_words then takes that result and,
 * asking is_file, decides what each -f and -e word means. Both passes put their questions about
 * clang's options to the same kind of table function, and both go on after an error so that
 * several can be reported at once.
 */
#include "nuvc/words.h"

#include <optional>

namespace nuvc {
namespace {

// A row ties a word to the member of words that it sets, so a new plain switch needs just a field
// and a row.
struct switch_word {
    std::string_view word;
    bool words::*flag;
};

constexpr switch_word switches[] = {
    {"-version", &words::version}, {"-not_ansi", &words::not_ansi}, {"-nepc", &words::nepc},     {"-wsl", &words::wsl},
    {"-g", &words::debug},         {"-H", &words::headers},         {"-linked", &words::linked},
};

// gcc's spellings that clang lacks, as clang spells them: a row whose first
// column ends in "=" takes the value after it along; an empty second column
// drops the word. Whole-program optimisation is the capsule linker's, never
// the producer's, whatever the word asks.
struct spelling {
    std::string_view gcc, clang;
};

constexpr spelling gcc_spellings[] = {
    {"-fmax-errors=", "-ferror-limit="},
    {"-flto", ""},
    {"-flto=", ""},
    {"-fno-lto", ""},
    {"-flto-jobs=", ""},
    {"-flto-partition=", ""},
    {"-ffat-lto-objects", ""},
    {"-fno-fat-lto-objects", ""},
    {"-fuse-linker-plugin", ""},
    {"-fno-use-linker-plugin", ""},
};

// The producer's own -f words, after the start-up files: -fprofile-calls
// makes every function count its calls for gprof (the profiled build of
// -p), -fportable a portable capsule (portable.h).
struct own_flag {
    std::string_view word;
    bool settled::*flag;
    bool on;
};

constexpr own_flag own_flags[] = {
    {"-fprofile-calls", &settled::profile_calls, true},
    {"-fno-profile-calls", &settled::profile_calls, false},
    {"-fportable", &settled::portable, true},
};

// Words the driver passes on for an older producer's dumps (-dump...), which
// this one has none of: refused by name, although clang would take them for
// its -d letters.
constexpr std::string_view refused_prefixes[] = {"-dump"};

// Options that make the preprocessor's output, never a capsule.
constexpr std::string_view preprocessor_only[] = {"-M", "-MM"};

// Matches whole words: "-g" is taken here, while "-g3" is left to the later tests of read_words.
bool take_switch(words& w, std::string_view word) {
    for (const auto& s : switches)
        if (word == s.word) {
            w.*s.flag = true;
            return true;
        }
    return false;
}

// The word as clang spells it: nullopt when gcc and clang agree, empty when
// it is dropped.
std::optional<std::string> clang_spelling(std::string_view word) {
    // For "-fmax-errors=5" the first row matches by prefix, and the "5" left after its 13
    // characters is put behind "-ferror-limit=". A row without "=" must match the whole word, so
    // nothing is left over to carry along.
    for (const auto& s : gcc_spellings) {
        if (s.gcc.ends_with('=') ? word.starts_with(s.gcc) : word == s.gcc) {
            if (s.clang.empty()) return std::string();
            return std::string(s.clang) + std::string(word.substr(s.gcc.size()));
        }
    }
    return std::nullopt;
}

bool named_in(std::string_view word, std::span<const std::string_view> list, bool prefix) {
    for (auto entry : list)
        if (prefix ? word.starts_with(entry) : word == entry) return true;
    return false;
}

}  // namespace

words read_words(role r, std::span<const char* const> args, const clang_table& clang) {
    words w;
    std::vector<std::string_view> files;
    // The order of the tests matters: the switches and the producer's own letters are tried before
    // clang's table, which is asked last about what remains.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view word = args[i];
        if (word.empty()) {
            w.errors.emplace_back("empty word on the command line");
        } else if (word[0] != '-') {
            files.push_back(word);
        } else if (take_switch(w, word)) {
        } else if (word.size() > 2 && word[1] == 'f') {
            // What an -f word means depends on the files present, so it is only marked here. It
            // goes into the same list as clang's options to keep its place among them for
            // settle_words.
            w.options.push_back({std::string(word), true});
        } else if (word.size() > 2 && (word[1] == 'e' || word[1] == 'I')) {
            (word[1] == 'e' ? w.endups : w.include_dirs).emplace_back(word.substr(2));
        } else if (word.starts_with("-r") && word.size() > 2) {
            w.error_file = word.substr(2);
        } else if (word.starts_with("-object=")) {
            w.object = word.substr(8);
            if (w.object.empty()) w.errors.emplace_back("option -object= names no file");
        } else if (word.starts_with("-s") && word.size() > 2 && r == role::produce && clang(word) < 0) {
            // A word that clang takes as an option is no spec file: "-std=c11" goes on to the
            // table below when clang knows it. A negative answer, unknown or the driver's, leaves
            // the word to -s.
            w.spec_file = word.substr(2);
        } else if (word == "-f" || word == "-e" || word == "-I" || word == "-r" || word == "-s") {
            // The branches above need more than two characters, so the bare letters arrive here.
            w.errors.push_back("option " + std::string(word) + " names no file");
        } else if (named_in(word, refused_prefixes, true)) {
            w.errors.push_back("unknown option " + std::string(word));
        } else if (r == role::produce && named_in(word, preprocessor_only, false)) {
            w.errors.push_back("option " + std::string(word) + " is for nuvcpp, not nuvc");
        } else if (auto spelt = clang_spelling(word)) {
            if (!spelt->empty()) w.options.push_back({std::move(*spelt)});
        } else {
            int more = clang(word);
            if (more == clang_unknown) {
                w.errors.push_back("unknown option " + std::string(word));
            } else if (more == clang_driver) {
                w.errors.push_back("option " + std::string(word) + " is the driver's, not the producer's");
            } else if (i + static_cast<std::size_t>(more) >= args.size()) {
                // The last value would stand at i + more, which must lie inside args. With 5
                // words, an option at index 3 that takes one value finds it at 4; at index 4 it
                // lacks it.
                w.errors.push_back("option " + std::string(word) + " lacks its value");
            } else {
                w.options.push_back({std::string(word)});
                // The values are taken unclassified, so one that begins with '-' or looks like a
                // file name stays with its option. They follow it directly in the list and are not
                // marked as start-up files.
                for (int k = 0; k < more; ++k) w.options.push_back({args[++i]});
            }
        }
    }
    if (files.size() < 2) {
        w.errors.emplace_back(r == role::produce ? "usage: nuvc input capsule -rerrors [options]"
                                                 : "usage: nuvcpp input output -rerrors [options]");
        // Input and output stay empty on this path, but the messages gathered so far are kept.
        return w;
    }
    w.input = files[0];
    w.output = files[1];
    std::size_t more = 2;
    // Decided after the loop, so -nepc counts wherever it stands. Without it a third bare word is
    // the portability file and a fourth is unexpected; with it the third is already unexpected.
    if (files.size() > 2 && !w.nepc) w.portability = files[more++];
    for (; more < files.size(); ++more) w.errors.push_back("unexpected word " + std::string(files[more]));
    return w;
}

std::string find_startup(std::string_view word, const std::vector<std::string>& include_dirs,
                         const std::function<bool(const std::string&)>& is_file) {
    std::string given(word);
    if (is_file(given)) return given;
    // An absolute path is tried just as given, never below an include directory.
    if (!word.starts_with('/'))
        for (const auto& dir : include_dirs) {
            std::string path = dir;
            // "inc" and "inc/" both give "inc/a.c". An empty directory gets no slash, which would
            // turn the name into a path from the root.
            if (!dir.empty() && !dir.ends_with('/')) path += '/';
            path += given;
            if (is_file(path)) return path;
        }
    return {};
}

settled settle_words(const words& w, const clang_table& clang, const std::function<bool(const std::string&)>& is_file) {
    settled s;
    for (const auto& option : w.options) {
        // Clang's options and their separate values pass through unchanged and in order.
        if (!option.maybe_startup) {
            s.clang_words.push_back(option.text);
            continue;
        }
        std::string_view word = option.text;
        std::string name(word.substr(2));
        // The file is looked for first, so with a file named "portable" at hand, -fportable reads
        // that file and leaves the flag alone.
        if (auto path = find_startup(name, w.include_dirs, is_file); !path.empty()) {
            s.startups.push_back(std::move(path));
            continue;
        }
        bool own = false;
        // The row gives the value to store, so a later word overrides an earlier one:
        // -fprofile-calls followed by -fno-profile-calls ends with the flag off.
        for (const auto& f : own_flags)
            if (word == f.word) {
                s.*f.flag = f.on;
                own = true;
            }
        if (own) continue;
        if (auto spelt = clang_spelling(word)) {
            // A dropped word such as -flto counts as settled: it reaches neither clang nor errors.
            if (!spelt->empty()) s.clang_words.push_back(std::move(*spelt));
        } else if (clang(word) == 0) {
            s.clang_words.emplace_back(word);
        } else {
            s.errors.push_back("cannot find start-up file " + name + " (" + option.text + ")");
        }
    }
    // Unlike an -f word, an -e word has no other meaning to fall back on, so a missing file is an
    // error at once.
    for (const auto& word : w.endups) {
        if (auto path = find_startup(word, w.include_dirs, is_file); !path.empty())
            s.endups.push_back(std::move(path));
        else
            s.errors.push_back("cannot find end-up file " + word + " (-e" + word + ")");
    }
    return s;
}

}  // namespace nuvc
