// The producer's words, how the -f words and clang's options are settled,
// how clang's compiler words are merged with the producer's own, and its
// portability file, sorted out without a compiler.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/codegen.h"
#include "nuvc/cc1.h"
#include "nuvc/portability.h"
#include "nuvc/words.h"

namespace {

// clang's option table, as far as these tests ask it: the options and how
// many values follow them; any -W word and the -d letters are clang's too.
int fake_clang(std::string_view word) {
    // clang-format off
    static const std::map<std::string_view, int> known = {
        {"-std=c99", 0}, {"-std=c11", 0}, {"-static", 0},      {"-MD", 0},       {"-MF", 1},
        {"-MFx.d", 0},   {"-isystem", 1}, {"-isystem/inc", 0}, {"-x", 1},        {"-fPIC", 0},
        {"-fpic", 0},    {"-fno-common", 0}, {"-pedantic", 0}, {"-O0", 0},       {"-c", nuvc::clang_driver},
        {"-o", nuvc::clang_driver},
    };
    // clang-format on
    if (auto it = known.find(word); it != known.end()) return it->second;
    // Reached after the table, for words it does not list. The prefix also lets -dumpall through
    // as clang's, so the refusal of that word expected below has to come from read_words itself.
    if (word.starts_with("-W") || word.starts_with("-d")) return 0;
    // Also the answer for -f words such as -flto and -fmax-errors=3. read_words still keeps those,
    // because an -f word may name a start-up file.
    return nuvc::clang_unknown;
}

// Passes fake_clang as the option table, so what read_words takes for clang's depends on the list
// above and not on an installed compiler.
nuvc::words read(nuvc::role r, std::vector<const char*> args) { return nuvc::read_words(r, args, fake_clang); }

// Marks the options that may turn out to be start-up files with a leading "?", so that one
// comparison of lists checks the texts, their order and that flag together.
std::vector<std::string> texts(const std::vector<nuvc::foreign_word>& options) {
    std::vector<std::string> out;
    for (const auto& o : options) out.push_back((o.maybe_startup ? "?" : "") + o.text);
    return out;
}

// Words without a dash are taken by position: input, output, then the portability file. The
// letters -r, -s, -e and -I are cut from what they name, while -f words stay whole among the
// options because their meaning is not settled yet. Even -fPIC, which clang's table knows, is
// still marked "?".
TEST(ProducerWords, TheDriversWordsInOrder) {
    auto w = read(nuvc::role::produce, {"x.c", "x.j", "-rx.e", "/tree/default.pf", "-version", "-not_ansi", "-wsl",
                                        "-g", "-H", "-f/tree/Xc", "-f/tmp/ts1", "-fPIC", "-e/tmp/te1", "-Iinc",
                                        "-I/tree/ansi.api", "-sx.k", "-object=dir/x.o", "-linked"});
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(w.input, "x.c");
    EXPECT_EQ(w.output, "x.j");
    EXPECT_EQ(w.error_file, "x.e");
    EXPECT_EQ(w.portability, "/tree/default.pf");
    EXPECT_EQ(w.spec_file, "x.k");
    EXPECT_EQ(w.object, "dir/x.o");
    EXPECT_TRUE(w.version && w.not_ansi && w.wsl && w.debug && w.headers && w.linked);
    EXPECT_FALSE(w.nepc);
    EXPECT_EQ(texts(w.options), (std::vector<std::string>{"?-f/tree/Xc", "?-f/tmp/ts1", "?-fPIC"}));
    EXPECT_EQ(w.endups, (std::vector<std::string>{"/tmp/te1"}));
    EXPECT_EQ(w.include_dirs, (std::vector<std::string>{"inc", "/tree/ansi.api"}));
}

// What is refused depends on the role: -sx.k names the spec file for nuvc but is unknown to
// nuvcpp, and -MM goes the other way. Words whose value is absent, such as -MF at the end or a
// bare -f, are refused here too, before any file is looked for.
TEST(ProducerWords, RefusedWordsAreNamed) {
    struct {
        nuvc::role r;
        std::vector<const char*> args;
        std::string message;
    } cases[] = {
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-zap"}, "unknown option -zap"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-Efoo"}, "unknown option -Efoo"},
        // The -d letters are clang's, but -dump... are an older producer's.
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-dumpall"}, "unknown option -dumpall"},
        {nuvc::role::preprocess, {"x.c", "x.i", "-rx.e", "-sx.k"}, "unknown option -sx.k"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-f"}, "option -f names no file"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-object="}, "option -object= names no file"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-c"}, "option -c is the driver's, not the producer's"},
        {nuvc::role::preprocess, {"x.c", "x.i", "-rx.e", "-o", "y.i"}, "option -o is the driver's, not the producer's"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-MM"}, "option -MM is for nuvcpp, not nuvc"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-MF"}, "option -MF lacks its value"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-nepc", "extra.pf"}, "unexpected word extra.pf"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "a.pf", "b.pf"}, "unexpected word b.pf"},
        {nuvc::role::produce, {"x.c", "-rx.e"}, "usage: nuvc input capsule -rerrors [options]"},
        {nuvc::role::preprocess, {"-rx.e"}, "usage: nuvcpp input output -rerrors [options]"},
    };
    for (const auto& c : cases) {
        auto w = read(c.r, c.args);
        // Exactly one message, so a mistake must not bring a second complaint after it. With "-o
        // y.i" the value y.i is not reported again as an unexpected word. ASSERT also guards the
        // index below.
        ASSERT_EQ(w.errors.size(), 1u) << c.message;
        EXPECT_EQ(w.errors[0], c.message);
    }
}

TEST(ProducerWords, ClangsOptionsKeepTheirOrderAndTheirValues) {
    // Puts options before, between and after the files. The table says that -MF and -isystem take
    // one value, so deps.d and /sys go into the options behind their words and are not counted as
    // files.
    auto w = read(nuvc::role::produce, {"-std=c99", "x.c", "x.j", "-rx.e", "-MD", "-MF", "deps.d", "-Wall",
                                        "-fno-common", "-isystem", "/sys", "-static", "-std=c11", "-fmax-errors=3",
                                        "-flto=auto", "-flto", "-fno-fat-lto-objects", "-pedantic"});
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(w.input, "x.c");  // a value is never taken for a file, nor -static and -std= for the spec file
    EXPECT_TRUE(w.spec_file.empty());
    // Repeated options both stay, as -std=c99 and -std=c11 show, so clang can settle them by
    // order. The "?" is given to -f words and to no others here, whether clang's table knows them,
    // like -fno-common, or not, like -flto.
    EXPECT_EQ(texts(w.options),
              (std::vector<std::string>{"-std=c99", "-MD", "-MF", "deps.d", "-Wall", "?-fno-common", "-isystem", "/sys",
                                        "-static", "-std=c11", "?-fmax-errors=3", "?-flto=auto", "?-flto",
                                        "?-fno-fat-lto-objects", "-pedantic"}));
}

// With -nepc the name of the portability file stays empty and that is no error. A third file word
// after it is refused, as the extra.pf case above shows.
TEST(ProducerWords, NepcTakesNoPortabilityFile) {
    auto w = read(nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-nepc"});
    EXPECT_TRUE(w.errors.empty());
    EXPECT_TRUE(w.nepc);
    EXPECT_TRUE(w.portability.empty());
}

TEST(ProducerWords, AnFWordIsAStartupFileThenOurFlagThenClangs) {
    std::set<std::string> files = {"here.h",        "/inc/b/found.h", "/inc/a/both.h",
                                   "/inc/b/both.h", "/inc/a/fPIC",    "/inc/a/profile-calls.h"};
    // Answers from the set above in place of the file system, so the paths that settle_words tries
    // must match these spellings exactly.
    auto is_file = [&](const std::string& p) { return files.count(p) > 0; };
    struct {
        const char* word;
        const char* startup;     // the file it names
        const char* clang_word;  // else clang's word for it
        const char* error;       // else why it is refused
    } cases[] = {
        {"-fhere.h", "here.h", nullptr, nullptr},
        {"-ffound.h", "/inc/b/found.h", nullptr, nullptr},
        {"-fboth.h", "/inc/a/both.h", nullptr, nullptr},
        {"-ffPIC", "/inc/a/fPIC", nullptr, nullptr},  // a file wins over clang's option
        {"-fpic", nullptr, "-fpic", nullptr},
        {"-fno-common", nullptr, "-fno-common", nullptr},
        {"-fmax-errors=5", nullptr, "-ferror-limit=5", nullptr},
        {"-flto=thin", nullptr, nullptr, nullptr},  // dropped
        {"-f/abs/found.h", nullptr, nullptr, "cannot find start-up file /abs/found.h (-f/abs/found.h)"},
        {"-fnowhere.h", nullptr, nullptr, "cannot find start-up file nowhere.h (-fnowhere.h)"},
    };
    for (const auto& c : cases) {
        // The second directory ends in a slash and the first does not, yet the paths expected are
        // /inc/a/both.h and /inc/b/found.h: joining adds a slash where there is none and does not
        // double one. The order matters too, since both.h is in both directories and the first one
        // given wins.
        nuvc::words w = read(nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-I/inc/a", "-I/inc/b/", c.word});
        // A word like -fnowhere.h passes reading without an error. It can be refused only when
        // settled, because that takes the include directories and a look at the files.
        ASSERT_TRUE(w.errors.empty()) << c.word;
        auto s = nuvc::settle_words(w, fake_clang, is_file);
        // The three lists are compared for each word, the empty ones too, so a word that lands in
        // one must not show up in another. -flto=thin lands in none. /abs/found.h is an error
        // although /inc/b/found.h exists: an absolute name is not cut down to its last part.
        EXPECT_EQ(s.startups, c.startup ? std::vector<std::string>{c.startup} : std::vector<std::string>{}) << c.word;
        EXPECT_EQ(s.clang_words, c.clang_word ? std::vector<std::string>{c.clang_word} : std::vector<std::string>{})
            << c.word;
        EXPECT_EQ(s.errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{}) << c.word;
    }
}

TEST(ProducerWords, SettledWordsKeepTheCommandLinesOrder) {
    std::set<std::string> files = {"/tree/Xc"};
    auto is_file = [&](const std::string& p) { return files.count(p) > 0; };
    nuvc::words w =
        read(nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-O0", "-fPIC", "-f/tree/Xc", "-fprofile-calls", "-Wall",
                                   "-fno-common", "-fno-profile-calls", "-epic", "-fprofile-calls"});
    auto s = nuvc::settle_words(w, fake_clang, is_file);
    // The start-up file is taken out from between clang's words without disturbing their order.
    // The -fprofile-calls words and their opposite set the producer's own flag and do not reach
    // clang. The end-up file that cannot be found, reported below, does not keep the other words
    // from being settled.
    EXPECT_EQ(s.clang_words, (std::vector<std::string>{"-O0", "-fPIC", "-Wall", "-fno-common"}));
    EXPECT_EQ(s.startups, (std::vector<std::string>{"/tree/Xc"}));
    EXPECT_TRUE(s.profile_calls);  // the last of its kind
    // End-up words are never options.
    EXPECT_EQ(s.errors, (std::vector<std::string>{"cannot find end-up file pic (-epic)"}));
}

// The driver's words for "clang -c x.c -o x.o", cut short.
// clang-format off
const std::vector<std::string> driver_args = {
    "-triple", "x86_64-pc-linux-gnu", "-emit-obj", "-clear-ast-before-backend", "-O2", "-Wall",
    "-internal-isystem", "/usr/lib/clang/include", "-internal-externc-isystem", "/usr/include",
    "-internal-externc-isystem", "/include", "-ferror-limit", "19", "-o", "x.o", "-x", "c", "x.c"};
// The same six words in the same order as the system directories inside driver_args. That match is
// what lets merge_words put the producer's own list in their place; the next test shows what
// happens when they differ.
constexpr std::string_view configured[] = {"-internal-isystem", "/usr/lib/clang/include",
                                           "-internal-externc-isystem", "/usr/include",
                                           "-internal-externc-isystem", "/include"};
// clang-format on
constexpr std::string_view ours[] = {"-internal-isystem", "/usr/lib/clang/include", "-internal-externc-isystem",
                                     "/usr/include"};

// Starts from a command line whose system directories are the configured ones. The producer's list
// replaces them, which drops /include, and its -I directories go just before them, so they are
// searched first.
TEST(ProducerMerge, TheProducersWordsWhereTheyTakeEffect) {
    nuvc::producer_words own;
    own.warnings = {"-Wunknown-pragmas", "-Wno-unknown-warning-option"};
    own.system_words = ours;
    own.configured_words = configured;
    own.include_dirs = {"inc", "/tree/api"};
    auto m = nuvc::merge_words(driver_args, own);
    // The count of producer warnings at the head of the merged words. They stand before the
    // command line's, and since a later -W word overrides an earlier one in clang, the user's
    // -Wall and its like have the last say.
    EXPECT_EQ(m.own_warnings, 2u);
    // clang-format off
    EXPECT_EQ(m.args, (std::vector<std::string>{
                          "-Wunknown-pragmas", "-Wno-unknown-warning-option", "-disable-llvm-passes", "-triple",
                          "x86_64-pc-linux-gnu", "-emit-obj", "-O2", "-Wall", "-I", "inc", "-I", "/tree/api",
                          "-internal-isystem", "/usr/lib/clang/include", "-internal-externc-isystem", "/usr/include",
                          "-ferror-limit", "19", "-x", "c", "x.c"}));
    // clang-format on
}

// The system directories here are not the configured ones, so the producer's list is not used. No
// warnings are set, so the merged words begin with -disable-llvm-passes, and writable_strings adds
// its word right after it.
TEST(ProducerMerge, SystemDirectoriesTheCommandLineChangedStayTheDrivers) {
    nuvc::producer_words own;
    own.system_words = ours;
    own.configured_words = configured;
    own.include_dirs = {"inc"};
    own.writable_strings = true;
    // --sysroot: other directories.
    std::vector<std::string> sysroot = {"-isysroot", "/sr", "-internal-externc-isystem", "/sr/usr/include", "-x",
                                        "c",         "x.c"};
    // The changed directory /sr/usr/include is kept where the driver put it, and -I inc still goes
    // in front of it.
    EXPECT_EQ(nuvc::merge_words(sysroot, own).args,
              (std::vector<std::string>{"-disable-llvm-passes", "-fwritable-strings", "-isysroot", "/sr", "-I", "inc",
                                        "-internal-externc-isystem", "/sr/usr/include", "-x", "c", "x.c"}));
    // -nostdinc: none at all, and none of the producer's.
    std::vector<std::string> none = {"-nostdsysteminc", "-nobuiltininc", "-x", "c", "x.c"};
    // With no system directory to stand before, -I inc goes in just before -x.
    EXPECT_EQ(nuvc::merge_words(none, own).args,
              (std::vector<std::string>{"-disable-llvm-passes", "-fwritable-strings", "-nostdsysteminc",
                                        "-nobuiltininc", "-I", "inc", "-x", "c", "x.c"}));
}

// The words are the compiler's with their leading dashes and the f of -f words cut off, and a
// sanitizer list is split at its commas. What is clang's default gives no word, as with -faddrsig
// and gdb tuning; others, such as -O2 and -fprofile-arcs, are left out as well.
TEST(ProducerMerge, WhatTheInstallerIsTold) {
    struct {
        std::vector<std::string> args;   // the compiler's words
        std::vector<std::string> given;  // the command line's, for clang's driver
        std::vector<std::string> words;
    } cases[] = {
        {{"-O2", "-faddrsig", "-x", "c", "x.c"}, {"-O2"}, {}},
        {{"-ffunction-sections", "-fdata-sections", "-fno-zero-initialized-in-bss", "-funroll-loops", "-faddrsig"},
         {},
         {"function-sections", "data-sections", "no-zero-initialized-in-bss", "unroll-loops"}},
        // The table is clang's default; -fno-addrsig leaves it out.
        {{"-O2"}, {"-fno-addrsig"}, {"no-addrsig"}},
        {{"-debugger-tuning=gdb", "-faddrsig"}, {}, {}},
        {{"-debugger-tuning=lldb", "--compress-debug-sections=zlib", "-falign-loops=16", "-faddrsig"},
         {},
         {"debugger-tuning=lldb", "compress-debug-sections=zlib", "align-loops=16"}},
        // Every sanitizer of the unit, and the sanitizers' options as the
        // command line gave them, in its order, not as clang's driver
        // handed them on.
        {{"-fsanitize=address,pointer-compare", "-fsanitize-system-ignorelist=/x/asan_ignorelist.txt",
          "-fsanitize-address-use-after-scope", "-faddrsig"},
         {"-fsanitize=address,pointer-compare", "-fno-sanitize-address-use-after-scope",
          "-fsanitize-address-use-after-return=always"},
         {"sanitize=address", "sanitize=pointer-compare", "sanitize-option=-fno-sanitize-address-use-after-scope",
          "sanitize-option=-fsanitize-address-use-after-return=always"}},
        {{"-fsanitize=alignment,null", "-fsanitize-recover=alignment,null", "-faddrsig"},
         {"-fsanitize=undefined"},
         {"sanitize=alignment", "sanitize=null"}},
        {{"-fprofile-arcs", "-fprofile-update=atomic", "-fprofile-filter-files=a.c", "-faddrsig"},
         {},
         {"profile-update=atomic", "profile-filter-files=a.c"}},
    };
    for (const auto& c : cases) {
        // Both lists are needed. The sanitizers' names come from the compiler's words, where
        // -fsanitize=undefined is already spelled out as alignment and null. Their options come
        // from the command line: there -fno-sanitize-address-use-after-scope prevails, though the
        // compiler's list holds the opposite, and the ignore list that the driver added is left
        // out.
        auto words = nuvc::codegen_words(c.args, c.given);
        EXPECT_EQ(words, c.words) << testing::PrintToString(c.args);
        // Ties the two ends together: a word that codegen_words produces but known_codegen_word
        // does not accept fails here.
        for (const auto& w : words) EXPECT_TRUE(host::known_codegen_word(w)) << w;
    }
}

// The text mixes a comment line, a blank line, leading spaces, a tab, a comment behind a value, a
// carriage return before the newline and a last line with no newline. include_nesting is given as
// 15 and then as 8, and the later value counts.
TEST(ProducerBounds, ReadsNamesNumbersAndComments) {
    std::vector<std::string> errors;
    auto b = nuvc::read_bounds("# bounds\n\n  include_nesting\t15  # deep\r\nmacro_parameters 127\n"
                               "include_nesting 8",
                               errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(b.include_nesting, 8u);
    EXPECT_EQ(b.macro_parameters, 127u);
    // A bound the file does not give stays 0. That is also why 0 cannot be written as a value, as
    // the next test shows.
    EXPECT_EQ(b.external_significance, 0u);
}

TEST(ProducerBounds, BadLinesAreNamed) {
    std::vector<std::string> errors;
    // Reading goes on after a bad line, so four bad lines give four messages, numbered from 1. The
    // value must be a number to its last character: 12x is refused, not read as 12.
    nuvc::read_bounds("line_length 80\nmacro_parameters\nmacro_parameters 12x\ninclude_nesting 0\n", errors);
    EXPECT_EQ(errors, (std::vector<std::string>{"line 1: unknown bound line_length",
                                                "line 2: the bound macro_parameters needs a positive number",
                                                "line 3: the bound macro_parameters needs a positive number",
                                                "line 4: the bound include_nesting needs a positive number"}));
}

}  // namespace
