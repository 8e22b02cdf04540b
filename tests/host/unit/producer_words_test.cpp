// The producer's words, its code-generation flags and its portability
// file, sorted out without a compiler.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "nuvc/flags.h"
#include "nuvc/portability.h"
#include "nuvc/words.h"

namespace {

nuvc::words read(nuvc::role r, std::vector<const char*> args) { return nuvc::read_words(r, args); }

TEST(ProducerWords, TheDriversWordsInOrder) {
    auto w = read(nuvc::role::produce,
                  {"x.c", "x.j", "-rx.e", "/tree/default.pf", "-version", "-not_ansi", "-wsl", "-g", "-H",
                   "-f/tree/Xc", "-f/tmp/ts1", "-fPIC", "-e/tmp/te1", "-Iinc", "-I/tree/ansi.api", "-sx.k"});
    EXPECT_TRUE(w.errors.empty());
    EXPECT_EQ(w.input, "x.c");
    EXPECT_EQ(w.output, "x.j");
    EXPECT_EQ(w.error_file, "x.e");
    EXPECT_EQ(w.portability, "/tree/default.pf");
    EXPECT_EQ(w.spec_file, "x.k");
    EXPECT_TRUE(w.version && w.not_ansi && w.wsl && w.debug && w.headers);
    EXPECT_FALSE(w.nepc);
    EXPECT_EQ(w.startups, (std::vector<std::string>{"/tree/Xc", "/tmp/ts1", "PIC"}));
    EXPECT_EQ(w.endups, (std::vector<std::string>{"/tmp/te1"}));
    EXPECT_EQ(w.include_dirs, (std::vector<std::string>{"inc", "/tree/ansi.api"}));
}

TEST(ProducerWords, RefusedWordsAreNamed) {
    struct {
        nuvc::role r;
        std::vector<const char*> args;
        std::string message;
    } cases[] = {
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-zap"}, "unknown option -zap"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-Efoo"}, "unknown option -Efoo"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-dumpall"}, "unknown option -dumpall"},
        {nuvc::role::preprocess, {"x.c", "x.i", "-rx.e", "-sx.k"}, "unknown option -sx.k"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-f"}, "option -f names no file"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-nepc", "extra.pf"}, "unexpected word extra.pf"},
        {nuvc::role::produce, {"x.c", "x.j", "-rx.e", "a.pf", "b.pf"}, "unexpected word b.pf"},
        {nuvc::role::produce, {"x.c", "-rx.e"}, "usage: nuvc input capsule -rerrors [options]"},
        {nuvc::role::preprocess, {"-rx.e"}, "usage: nuvcpp input output -rerrors [options]"},
    };
    for (const auto& c : cases) {
        auto w = read(c.r, c.args);
        ASSERT_EQ(w.errors.size(), 1u) << c.message;
        EXPECT_EQ(w.errors[0], c.message);
    }
}

TEST(ProducerWords, NepcTakesNoPortabilityFile) {
    auto w = read(nuvc::role::produce, {"x.c", "x.j", "-rx.e", "-nepc"});
    EXPECT_TRUE(w.errors.empty());
    EXPECT_TRUE(w.nepc);
    EXPECT_TRUE(w.portability.empty());
}

TEST(ProducerFlags, DefaultsAreClangsAtO2) {
    auto choice = nuvc::settle_flags({});
    std::vector<std::string> expected = {"-mrelocation-model", "pic", "-pic-level", "2", "-pic-is-pie",
                                         "-mframe-pointer=none", "-funwind-tables=2",
                                         "-D__GCC_HAVE_DWARF2_CFI_ASM=1", "-fmath-errno", "-ffp-contract=on"};
    EXPECT_EQ(choice.words, expected);
    EXPECT_TRUE(choice.codegen.empty());
}

TEST(ProducerFlags, TheLastOfAGroupWins) {
    auto choice = nuvc::settle_flags({"-fPIC", "-fno-pic", "-funsigned-char", "-fsigned-char", "-fno-common"});
    std::vector<std::string> expected = {"-mrelocation-model", "static", "-mframe-pointer=none",
                                         "-funwind-tables=2", "-D__GCC_HAVE_DWARF2_CFI_ASM=1", "-fmath-errno",
                                         "-ffp-contract=on"};
    EXPECT_EQ(choice.words, expected);
}

TEST(ProducerFlags, OneFlagMaySetSeveralGroups) {
    auto words = nuvc::settle_flags({"-ffast-math"}).words;
    std::set<std::string> got(words.begin(), words.end());
    EXPECT_TRUE(got.count("-ffast-math"));
    EXPECT_TRUE(got.count("-ffp-contract=fast"));
    EXPECT_FALSE(got.count("-fmath-errno"));
    EXPECT_FALSE(got.count("-ffp-contract=on"));
    words = nuvc::settle_flags({"-ffast-math", "-fno-fast-math"}).words;
    got = {words.begin(), words.end()};
    EXPECT_FALSE(got.count("-ffast-math"));
    EXPECT_TRUE(got.count("-fmath-errno"));
}

TEST(ProducerFlags, SectionsGoToTheInstaller) {
    auto choice = nuvc::settle_flags({"-ffunction-sections", "-fdata-sections", "-fno-data-sections"});
    EXPECT_EQ(choice.codegen, (std::vector<std::string>{"function-sections"}));
}

TEST(ProducerFlags, PrefixFlagsAddUp) {
    auto words = nuvc::settle_flags({"-fno-builtin-memcpy", "-fno-builtin-strlen"}).words;
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[words.size() - 2], "-fno-builtin-memcpy");
    EXPECT_EQ(words.back(), "-fno-builtin-strlen");
    EXPECT_TRUE(nuvc::find_flag("-fno-builtin-").empty());
    EXPECT_TRUE(nuvc::find_flag("-fbogus").empty());
}

TEST(ProducerStartup, FileFirstThenIncludeDirectoriesThenFlag) {
    std::set<std::string> files = {"here.h", "/inc/b/found.h", "/inc/a/both.h", "/inc/b/both.h", "/inc/a/PIC"};
    auto is_file = [&](const std::string& p) { return files.count(p) > 0; };
    std::vector<std::string> dirs = {"/inc/a", "/inc/b/"};
    struct {
        const char* word;
        bool flags;
        nuvc::startup_kind kind;
        const char* path;
    } cases[] = {
        {"here.h", true, nuvc::startup_kind::file, "here.h"},
        {"found.h", true, nuvc::startup_kind::file, "/inc/b/found.h"},
        {"both.h", true, nuvc::startup_kind::file, "/inc/a/both.h"},
        {"PIC", true, nuvc::startup_kind::file, "/inc/a/PIC"},  // a file wins over a flag
        {"pic", true, nuvc::startup_kind::flag, "-fpic"},
        {"pic", false, nuvc::startup_kind::missing, ""},      // end-up words are never flags
        {"/abs/found.h", true, nuvc::startup_kind::missing, ""},
        {"nowhere.h", true, nuvc::startup_kind::missing, ""},
    };
    for (const auto& c : cases) {
        auto got = nuvc::resolve_startup(c.word, dirs, c.flags, is_file);
        EXPECT_EQ(got.kind, c.kind) << c.word;
        EXPECT_EQ(got.path, c.path) << c.word;
    }
}

TEST(ProducerBounds, ReadsNamesNumbersAndComments) {
    std::vector<std::string> errors;
    auto b = nuvc::read_bounds("# bounds\n\n  include_nesting\t15  # deep\r\nmacro_parameters 127\n"
                               "include_nesting 8",
                               errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(b.include_nesting, 8u);
    EXPECT_EQ(b.macro_parameters, 127u);
    EXPECT_EQ(b.external_significance, 0u);
}

TEST(ProducerBounds, BadLinesAreNamed) {
    std::vector<std::string> errors;
    nuvc::read_bounds("line_length 80\nmacro_parameters\nmacro_parameters 12x\ninclude_nesting 0\n", errors);
    EXPECT_EQ(errors, (std::vector<std::string>{"line 1: unknown bound line_length",
                                                "line 2: the bound macro_parameters needs a positive number",
                                                "line 3: the bound macro_parameters needs a positive number",
                                                "line 4: the bound include_nesting needs a positive number"}));
}

}  // namespace
