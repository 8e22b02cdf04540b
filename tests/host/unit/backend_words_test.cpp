// The words of nld, xlat386 and nview, and where nld finds a library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "nld/words.h"
#include "nview/words.h"
#include "xlat386/words.h"

namespace {

using args = std::vector<std::string_view>;
using strings = std::vector<std::string>;

TEST(NldWords, ReadsBothForms) {
    struct {
        args words;
        strings libdirs, libs, kept, inputs;
        bool hide;
        std::string output;
    } const cases[] = {
        // The link of one capsule, as the driver writes it.
        {{"-L/tree/lib", "-L/mine", "-lansi", "-lm2", "-o", "x.t", "x.j"},
         {"/tree/lib", "/mine"}, {"ansi", "m2"}, {}, {"x.j"}, false, "x.t"},
        // With the token definitions: both linked whole.
        {{"-o", "x.t", "x.j", "tok.j"}, {}, {}, {}, {"x.j", "tok.j"}, false, "x.t"},
        // The merge with hiding.
        {{"-a", "-k", "tag", "main", "-o", "a.j", "b.j", "c.j"}, {}, {}, {"main"}, {"b.j", "c.j"}, true, "a.j"},
        // After the output every word is an input, whatever it looks like.
        {{"-o", "out", "-odd.j", "-a"}, {}, {}, {}, {"-odd.j", "-a"}, false, "out"},
        // Several names kept; -k alone hides nothing.
        {{"-k", "tag", "main", "-k", "tag", "start", "-o", "o", "i"}, {}, {}, {"main", "start"}, {"i"}, false, "o"},
    };
    for (const auto& c : cases) {
        nld::words w = nld::read_words(c.words);
        SCOPED_TRACE(c.output + " from " + std::to_string(c.words.size()) + " words");
        EXPECT_EQ(w.error, "");
        EXPECT_EQ(w.libdirs, c.libdirs);
        EXPECT_EQ(w.libs, c.libs);
        EXPECT_EQ(w.kept, c.kept);
        EXPECT_EQ(w.inputs, c.inputs);
        EXPECT_EQ(w.hide, c.hide);
        EXPECT_EQ(w.output, c.output);
    }
}

TEST(NldWords, RefusesWhatItCannotHonour) {
    struct {
        args words;
        std::string error;
    } const cases[] = {
        {{}, "no output file (-o <output>)"},
        {{"-lansi"}, "no output file (-o <output>)"},
        {{"-o"}, "-o needs an output file"},
        {{"-o", ""}, "-o names no file"},
        {{"-o", "x.t"}, "no input capsule after -o x.t"},
        {{"-L", "-o", "x.t", "x.j"}, "-L needs a directory (-L<dir>)"},
        {{"-l", "-o", "x.t", "x.j"}, "-l needs a library name (-l<name>)"},
        {{"-k", "token", "main", "-o", "x", "y"}, "-k token: nld keeps only tags (-k tag <name>)"},
        {{"-k", "tag"}, "-k needs the kind and the name to keep (-k tag main)"},
        {{"-v", "-o", "x.t", "x.j"}, "unknown option -v"},
        {{"x.j", "-o", "x.t"}, "input x.j stands before -o <output>"},
    };
    for (const auto& c : cases) EXPECT_EQ(nld::read_words(c.words).error, c.error) << c.error;
}

TEST(NldLibrary, FirstDirectoryHoldingTheFileWins) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("nld_words_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    fs::create_directories(root / "c" / "libdir.nuv");  // a directory is no library
    std::ofstream(root / "a" / "libone.nuv") << "x";
    std::ofstream(root / "b" / "libone.nuv") << "x";
    std::ofstream(root / "b" / "libtwo.nuv") << "x";
    strings dirs = {(root / "missing").string(), (root / "c").string(), (root / "a").string(), (root / "b").string()};

    EXPECT_EQ(nld::library_file_name("ansi"), "libansi.nuv");
    EXPECT_EQ(nld::find_library(dirs, "one"), (root / "a" / "libone.nuv").string());
    EXPECT_EQ(nld::find_library(dirs, "two"), (root / "b" / "libtwo.nuv").string());
    EXPECT_EQ(nld::find_library(dirs, "dir"), "");
    EXPECT_EQ(nld::find_library(dirs, "three"), "");
    EXPECT_EQ(nld::find_library({}, "one"), "");
    fs::remove_all(root);
}

TEST(XlatWords, ReadsBothForms) {
    using xlat386::opt_level;
    struct {
        args words;
        bool debug, nepc, object, both;
        opt_level level;
        std::string input, output, assembly;
    } const cases[] = {
        {{"in.t", "out.s"}, false, false, false, false, opt_level::O2, "in.t", "out.s", ""},
        {{"-c", "in.t", "out.o"}, false, false, true, false, opt_level::O2, "in.t", "out.o", ""},
        {{"-H", "-E", "-c", "-O3", "-Os", "in", "out"}, true, true, true, false, opt_level::Os, "in", "out", ""},
        {{"-O0", "in", "out"}, false, false, false, false, opt_level::O0, "in", "out", ""},
        {{"-Oz", "-O1", "in", "out"}, false, false, false, false, opt_level::O1, "in", "out", ""},
        {{"-c", "-S", "in.t", "x.o", "x.s"}, false, false, true, true, opt_level::O2, "in.t", "x.o", "x.s"},
        {{"-H", "-S", "in.t", "x.o", "x.s"}, true, false, false, true, opt_level::O2, "in.t", "x.o", "x.s"},
        // The files are the last words, whatever they look like.
        {{"-c", "-in.t", "-H"}, false, false, true, false, opt_level::O2, "-in.t", "-H", ""},
    };
    for (const auto& c : cases) {
        xlat386::words w = xlat386::read_words(c.words);
        SCOPED_TRACE(c.input + " -> " + c.output);
        EXPECT_EQ(w.error, "");
        EXPECT_EQ(w.debug, c.debug);
        EXPECT_EQ(w.nepc, c.nepc);
        EXPECT_EQ(w.object, c.object);
        EXPECT_EQ(w.both, c.both);
        EXPECT_EQ(w.level, c.level);
        EXPECT_EQ(w.input, c.input);
        EXPECT_EQ(w.output, c.output);
        EXPECT_EQ(w.assembly, c.assembly);
    }
}

TEST(XlatWords, RefusesWhatItCannotHonour) {
    struct {
        args words;
        std::string error;
    } const cases[] = {
        {{}, "no input and output (xlat386 [options] <input> <output>)"},
        {{"in.t"}, "no input and output (xlat386 [options] <input> <output>)"},
        {{"-S", "in.t", "x.o"}, "-S stands right before the input, the object and the assembly file"},
        {{"-S", "-c", "in.t", "x.o", "x.s"}, "-S stands right before the input, the object and the assembly file"},
        {{"-O4", "in", "out"}, "unknown option -O4"},
        {{"-O", "in", "out"}, "unknown option -O"},
        {{"-g", "in", "out"}, "unknown option -g"},
        {{"stray", "in", "out"}, "unexpected word stray before the files"},
        {{"-c", "", "out"}, "a file name is empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(xlat386::read_words(c.words).error, c.error) << c.error;
}

// The target that nld links for and the installer installs for, which the
// environments of the other targets name; this machine's when none is.
TEST(BackendWords, TakeTheTarget) {
    struct target_case {
        args words;
        std::string target, error;
    };
    const target_case nld_cases[] = {
        {{"-target=aarch64-unknown-linux-gnu", "-L/t", "-lansi", "-o", "x.t", "x.j"}, "aarch64-unknown-linux-gnu", ""},
        {{"-o", "x.t", "x.j"}, "", ""},
        {{"-target=", "-o", "x.t", "x.j"}, "", "unknown option -target="},
        // After the output, a word that looks like it is an input.
        {{"-o", "x.t", "-target=riscv64"}, "", ""},
    };
    for (const auto& c : nld_cases) {
        nld::words w = nld::read_words(c.words);
        EXPECT_EQ(w.error, c.error);
        EXPECT_EQ(w.target, c.target);
    }
    const target_case xlat_cases[] = {
        {{"-c", "-target=riscv64-unknown-linux-gnu", "in.t", "out.o"}, "riscv64-unknown-linux-gnu", ""},
        {{"-target=x86_64-pc-linux-gnu", "-S", "in.t", "x.o", "x.s"}, "x86_64-pc-linux-gnu", ""},
        {{"in.t", "out.o"}, "", ""},
        {{"-target=", "in.t", "out.o"}, "", "unknown option -target="},
        {{"-target", "in.t", "out.o"}, "", "unknown option -target"},
    };
    for (const auto& c : xlat_cases) {
        xlat386::words w = xlat386::read_words(c.words);
        EXPECT_EQ(w.error, c.error);
        EXPECT_EQ(w.target, c.target);
    }
}

TEST(NviewWords, ReadsAndRefuses) {
    struct {
        args words;
        bool debug;
        std::string error;
    } const cases[] = {
        {{"in.j", "out.p"}, false, ""},
        {{"-g", "in.t", "out.p"}, true, ""},
        {{"in.j"}, false, "no input and output (nview [-g] <input> <output>)"},
        {{"-H", "in.j", "out.p"}, false, "unknown option -H"},
        {{"extra", "in.j", "out.p"}, false, "unexpected word extra before the files"},
        {{"in.j", ""}, false, "a file name is empty"},
    };
    for (const auto& c : cases) {
        nview::words w = nview::read_words(c.words);
        EXPECT_EQ(w.error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(w.debug, c.debug);
            EXPECT_EQ(w.input, c.words[c.words.size() - 2]);
            EXPECT_EQ(w.output, c.words.back());
        }
    }
}

}  // namespace
