/*
 * Turns the words of -f options into start-up files or code-generation flags, and the flags into
 * the words handed to the compiler and the installer. resolve_startup sorts a single word: files
 * win, and only then is the flag table asked, through find_flag. settle_flags takes whole flag
 * words, looks up their rows with the same find_flag, and keeps one setting per group, starting
 * from the defaults. The tables are constant and shared by both paths, so a row added to flags is
 * at once recognised as a flag and applied as one.
 */
#include "nuvc/flags.h"

#include <algorithm>

namespace nuvc {
namespace {

// clang's own defaults at -O2 for this machine, for the groups below.
constexpr group_default defaults[] = {
    {"pic", "-mrelocation-model pic -pic-level 2 -pic-is-pie"},
    {"frame-pointer", "-mframe-pointer=none"},
    {"unwind", "-funwind-tables=2 -D__GCC_HAVE_DWARF2_CFI_ASM=1"},
    {"math-errno", "-fmath-errno"},
    {"fp-contract", "-ffp-contract=on"},
};

// A flag with several effects has one row per group: -ffast-math has three. A row with no words
// still counts: it makes the flag known to find_flag, and it displaces the group's default or an
// earlier flag, as -fno-math-errno removes -fmath-errno. Once displaced, a default does not come
// back by itself, so -fno-fast-math spells out the words of the math-errno and fp-contract
// defaults again. Group names are matched as text and must be spelled the same in every row and in
// defaults.
constexpr codegen_flag flags[] = {
    {"-fPIC",                          "pic",            "-mrelocation-model pic -pic-level 2 -fhalf-no-semantic-interposition", ""},
    {"-fpic",                          "pic",            "-mrelocation-model pic -pic-level 1 -fhalf-no-semantic-interposition", ""},
    {"-fPIE",                          "pic",            "-mrelocation-model pic -pic-level 2 -pic-is-pie", ""},
    {"-fpie",                          "pic",            "-mrelocation-model pic -pic-level 1 -pic-is-pie", ""},
    {"-fno-pic",                       "pic",            "-mrelocation-model static", ""},
    {"-fno-PIC",                       "pic",            "-mrelocation-model static", ""},
    {"-fno-pie",                       "pic",            "-mrelocation-model static", ""},
    {"-fno-PIE",                       "pic",            "-mrelocation-model static", ""},
    {"-fcommon",                       "common",         "-fcommon", ""},
    {"-fno-common",                    "common",         "", ""},
    {"-fstrict-aliasing",              "aliasing",       "", ""},
    {"-fno-strict-aliasing",           "aliasing",       "-relaxed-aliasing", ""},
    {"-fwrapv",                        "overflow",       "-fwrapv", ""},
    {"-fno-wrapv",                     "overflow",       "", ""},
    {"-fno-strict-overflow",           "overflow",       "-fwrapv", ""},
    {"-fstrict-overflow",              "overflow",       "", ""},
    {"-ftrapv",                        "overflow",       "-ftrapv", ""},
    {"-fbuiltin",                      "builtin",        "", ""},
    {"-fno-builtin",                   "builtin",        "-fno-builtin", ""},
    {"-ffreestanding",                 "hosted",         "-ffreestanding", ""},
    {"-fhosted",                       "hosted",         "", ""},
    {"-fsigned-char",                  "char",           "", ""},
    {"-funsigned-char",                "char",           "-fno-signed-char", ""},
    {"-fno-signed-char",               "char",           "-fno-signed-char", ""},
    {"-fno-unsigned-char",             "char",           "", ""},
    {"-fomit-frame-pointer",           "frame-pointer",  "-mframe-pointer=none", ""},
    {"-fno-omit-frame-pointer",        "frame-pointer",  "-mframe-pointer=all", ""},
    {"-fno-stack-protector",           "stack-protector", "", ""},
    {"-fstack-protector",              "stack-protector", "-stack-protector 1", ""},
    {"-fstack-protector-strong",       "stack-protector", "-stack-protector 2", ""},
    {"-fstack-protector-all",          "stack-protector", "-stack-protector 3", ""},
    {"-fstack-clash-protection",       "stack-clash",    "-fstack-clash-protection", ""},
    {"-fno-stack-clash-protection",    "stack-clash",    "", ""},
    {"-fvisibility=default",           "visibility",     "-fvisibility default", ""},
    {"-fvisibility=hidden",            "visibility",     "-fvisibility hidden", ""},
    {"-fvisibility=protected",         "visibility",     "-fvisibility protected", ""},
    {"-ffunction-sections",            "function-sections", "", "function-sections"},
    {"-fno-function-sections",         "function-sections", "", ""},
    {"-fdata-sections",                "data-sections",  "", "data-sections"},
    {"-fno-data-sections",             "data-sections",  "", ""},
    {"-fmath-errno",                   "math-errno",     "-fmath-errno", ""},
    {"-fno-math-errno",                "math-errno",     "", ""},
    {"-ffast-math",                    "fast-math",      "-ffast-math -fapprox-func -ffinite-math-only -fno-signed-zeros "
                                                         "-freciprocal-math -menable-no-infs -menable-no-nans "
                                                         "-menable-unsafe-fp-math -mreassociate", ""},
    {"-ffast-math",                    "math-errno",     "", ""},
    {"-ffast-math",                    "fp-contract",    "-ffp-contract=fast", ""},
    {"-fno-fast-math",                 "fast-math",      "", ""},
    {"-fno-fast-math",                 "math-errno",     "-fmath-errno", ""},
    {"-fno-fast-math",                 "fp-contract",    "-ffp-contract=on", ""},
    {"-fasynchronous-unwind-tables",   "unwind",         "-funwind-tables=2 -D__GCC_HAVE_DWARF2_CFI_ASM=1", ""},
    {"-fno-asynchronous-unwind-tables", "unwind",        "", ""},
    {"-fgnu89-inline",                 "gnu89-inline",   "-fgnu89-inline", ""},
    {"-fno-gnu89-inline",              "gnu89-inline",   "", ""},
    {"-fno-inline",                    "inline",         "-fno-inline", ""},
    {"-finline",                       "inline",         "", ""},
    {"-fdelete-null-pointer-checks",   "null-checks",    "", ""},
    {"-fno-delete-null-pointer-checks", "null-checks",   "-fno-delete-null-pointer-checks", ""},
    {"-fplt",                          "plt",            "", ""},
    {"-fno-plt",                       "plt",            "-fno-plt", ""},
    {"-fsemantic-interposition",       "interposition",  "", ""},
    {"-fno-semantic-interposition",    "interposition",  "", ""},
    {"-fident",                        "ident",          "", ""},
    {"-fno-ident",                     "ident",          "-Qn", ""},
    {"-fshort-enums",                  "short-enums",    "-fshort-enums", ""},
    {"-fno-short-enums",               "short-enums",    "", ""},
    {"-fjump-tables",                  "jump-tables",    "", ""},
    {"-fno-jump-tables",               "jump-tables",    "-fno-jump-tables", ""},
    {"-foptimize-sibling-calls",       "sibling-calls",  "", ""},
    {"-fno-optimize-sibling-calls",    "sibling-calls",  "-mdisable-tail-calls", ""},
    {"-fzero-initialized-in-bss",      "bss",            "", ""},
    {"-fno-zero-initialized-in-bss",   "bss",            "-fno-zero-initialized-in-bss", ""},
    // The profiled build of -p: every function counts its calls for gprof,
    // through a frame that the counting routine can walk.
    {"-fprofile-calls",                "profile",        "-pg", ""},
    {"-fprofile-calls",                "frame-pointer",  "-mframe-pointer=all", ""},
    {"-fno-profile-calls",             "profile",        "", ""},
    // The portable mode (portable.h): the compiler's words for it are
    // made apart, since it changes the target itself.
    {"-fportable",                     "portable",       "", ""},
    {"-fexceptions",                   "exceptions",     "-fexceptions", ""},
    {"-fno-exceptions",                "exceptions",     "", ""},
};

// Stands for any word matched by prefix. It is recognised by its address, not its contents, and it
// does not carry the word, so whoever looks the word up must keep it.
constexpr codegen_flag prefix_row = {"", "", "", ""};

// Appends the words between blanks to out. A blank at the front gives no word, so runs of blanks
// add nothing: "a  b" gives "a" and "b".
void split_into(std::vector<std::string>& out, std::string_view words) {
    while (!words.empty()) {
        auto blank = words.find(' ');
        if (blank != 0) out.emplace_back(words.substr(0, blank));
        // The last word has no blank after it. Without this break, npos + 1 would wrap to 0,
        // nothing would be removed and the loop would never end.
        if (blank == std::string_view::npos) break;
        words.remove_prefix(blank + 1);
    }
}

}  // namespace

// The pointers lead into constant tables, so they stay valid for the whole run.
std::vector<const codegen_flag*> find_flag(std::string_view word) {
    std::vector<const codegen_flag*> rows;
    // The search goes on after a match, since one flag may have several rows.
    for (const auto& f : flags)
        if (f.flag == word) rows.push_back(&f);
    // Prefixes are tried only when no whole word matches, so -fno-builtin keeps its own row. The
    // word must be longer than the prefix: -fno-builtin-memcpy matches, while a bare -fno-builtin-
    // is no flag.
    if (rows.empty())
        for (auto prefix : prefix_flags)
            if (word.size() > prefix.size() && word.starts_with(prefix)) rows.push_back(&prefix_row);
    return rows;
}

// A later row overwrites its group's setting in place, so the output follows the order in which
// groups first appeared, defaults first, not the order of the winning flags. For -fPIC -fno-pic
// the pic group ends as "-mrelocation-model static", still at the front. A word without rows adds
// nothing.
codegen_choice settle_flags(const std::vector<std::string>& chosen) {
    struct setting {
        std::string_view group, words, codegen;
    };
    // Few groups exist, so a linear search does. The views point at the tables' literals, which
    // outlive this vector.
    std::vector<setting> settings;
    for (const auto& d : defaults) settings.push_back({d.group, d.words, ""});
    std::vector<std::string> loose;  // prefix flags, each one kept
    for (const auto& word : chosen) {
        for (const codegen_flag* row : find_flag(word)) {
            // Prefix flags bypass the groups: -fno-builtin-memcpy and -fno-builtin-strlen must
            // both survive, and as rows of one empty group the second would replace the first.
            if (row == &prefix_row) {
                loose.push_back(word);
                continue;
            }
            // For -ffast-math -fmath-errno, the first flag empties the math-errno group and the
            // second fills it again, while the fast-math and fp-contract groups keep what
            // -ffast-math set.
            auto it = std::find_if(settings.begin(), settings.end(),
                                   [&](const setting& s) { return s.group == row->group; });
            if (it == settings.end())
                settings.push_back({row->group, row->words, row->codegen});
            else
                *it = {row->group, row->words, row->codegen};
        }
    }
    codegen_choice choice;
    for (const auto& s : settings) {
        split_into(choice.words, s.words);
        if (!s.codegen.empty()) choice.codegen.emplace_back(s.codegen);
    }
    // Added unsplit, after the words of all groups.
    choice.words.insert(choice.words.end(), loose.begin(), loose.end());
    return choice;
}

// The word comes without its -f. For a flag, the path of the result holds the whole word with -f
// put back, the form settle_flags looks up: "PIC" gives "-fPIC".
startup_word resolve_startup(std::string_view word, const std::vector<std::string>& include_dirs,
                             bool flags_allowed, const std::function<bool(const std::string&)>& is_file) {
    std::string given(word);
    if (is_file(given)) return {startup_kind::file, given};
    // An absolute path is tried only as given.
    if (!word.starts_with('/'))
        for (const auto& dir : include_dirs) {
            // An empty directory, or one ending in a slash, gets no further slash: "inc" and
            // "inc/" both give "inc/a.h" for "a.h".
            std::string path = dir.empty() || dir.ends_with('/') ? dir + given : dir + '/' + given;
            if (is_file(path)) return {startup_kind::file, path};
        }
    // Reached only when no file was found, so a file named PIC hides the flag -fPIC.
    if (flags_allowed && !find_flag("-f" + given).empty()) return {startup_kind::flag, "-f" + given};
    return {startup_kind::missing, {}};
}

}  // namespace nuvc
