// The words of nld, xlat386 and nview, where nld finds a library, and the
// code-generation choices that xlat386 reads from a capsule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/codegen.h"
#include "nld/words.h"
#include "nview/words.h"
#include "xlat386/choices.h"
#include "xlat386/words.h"

namespace {

using args = std::vector<std::string_view>;
using strings = std::vector<std::string>;

// Each row gives the words of one command and the fields that nld::read_words has to fill from
// them. Options end at -o: the next word is the output and the rest are inputs in their order. So
// -a -k tag main -o a.j b.j c.j gives hide true, kept {main}, output a.j and inputs {b.j, c.j}.
TEST(NldWords, ReadsBothForms) {
    // clang-format off
    struct {
        // The views refer to string literals, which last for the whole run, so no row has to own
        // its text.
        args words;
        // Directories and libraries are expected without their -L or -l and in the order of the
        // words. That order matters, because find_library takes the first directory that has the
        // file.
        strings libdirs, libs, kept, inputs;
        // True just in the row where -a stands before -o; in the row that has it after the output,
        // -a is an input and hides nothing.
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
    // clang-format on
    for (const auto& c : cases) {
        nld::words w = nld::read_words(c.words);
        // Labels a failure with its row. Two rows share the output x.t, so the number of words is
        // added to tell them apart: 7 for the first and 4 for the second.
        SCOPED_TRACE(c.output + " from " + std::to_string(c.words.size()) + " words");
        // This check does not stop the test, so after an unexpected error the fields below are
        // still compared and show how far the reading got.
        EXPECT_EQ(w.error, "");
        EXPECT_EQ(w.libdirs, c.libdirs);
        EXPECT_EQ(w.libs, c.libs);
        EXPECT_EQ(w.kept, c.kept);
        EXPECT_EQ(w.inputs, c.inputs);
        EXPECT_EQ(w.hide, c.hide);
        EXPECT_EQ(w.output, c.output);
    }
}

// Each command has to be refused with exactly the text beside it. A bare -L or -l does not take
// the next word as its value: -L -o x.t x.j is an error about -L, not a search in a directory
// called -o. An input ahead of -o is refused too, since inputs are recognised by their place after
// the output.
TEST(NldWords, RefusesWhatItCannotHonour) {
    struct {
        args words;
        // Compared as a whole, so a change of wording in nld has to be made here as well.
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
    // Only the error is compared; what the other fields hold after a refusal is left open.
    for (const auto& c : cases) EXPECT_EQ(nld::read_words(c.words).error, c.error) << c.error;
}

// Builds a small tree and searches it in a fixed order. The library "one" is in both a and b and
// has to come from a, which is listed first. "two" is only in b, so the search has to go on past
// the directories without it, including one that does not exist.
TEST(NldLibrary, FirstDirectoryHoldingTheFileWins) {
    namespace fs = std::filesystem;
    // The process id keeps tests that run at the same time out of each other's tree.
    fs::path root = fs::temp_directory_path() / ("nld_words_" + std::to_string(::getpid()));
    // A tree left by an earlier process with the same id would add files that the expectations do
    // not count on.
    fs::remove_all(root);
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    fs::create_directories(root / "c" / "libdir.nuv");  // a directory is no library
    // Each stream is a temporary that closes its file at the end of the statement, so the files
    // are complete before the search. One byte is enough, because the search is expected to go by
    // name and kind of file, not by content.
    std::ofstream(root / "a" / "libone.nuv") << "x";
    std::ofstream(root / "b" / "libone.nuv") << "x";
    std::ofstream(root / "b" / "libtwo.nuv") << "x";
    // The order is part of the test: the missing directory and c come before a and b, so both have
    // to be passed over without ending the search.
    strings dirs = {(root / "missing").string(), (root / "c").string(), (root / "a").string(), (root / "b").string()};

    EXPECT_EQ(nld::library_file_name("ansi"), "libansi.nuv");
    EXPECT_EQ(nld::find_library(dirs, "one"), (root / "a" / "libone.nuv").string());
    EXPECT_EQ(nld::find_library(dirs, "two"), (root / "b" / "libtwo.nuv").string());
    // An empty string is the answer for a library not found, whether the name belongs only to a
    // directory, is nowhere in the list, or there is no list to search.
    EXPECT_EQ(nld::find_library(dirs, "dir"), "");
    EXPECT_EQ(nld::find_library(dirs, "three"), "");
    EXPECT_EQ(nld::find_library({}, "one"), "");
    // EXPECT checks let the test run on after a failure, so this line still removes the tree; an
    // ASSERT above that failed would return first and leave it behind.
    fs::remove_all(root);
}

// xlat386::read_words takes its files from the end: the last two words are input and output, or
// the last three are input, object and assembly when -S is given. Only what stands before them is
// read as options. So in -c -in.t -H the last word is the output, and debug stays false.
TEST(XlatWords, ReadsBothForms) {
    using xlat386::opt_level;
    struct {
        args words;
        // The options -H, -E, -c and -S set these four in turn. They are independent: with -H -S
        // and no -c, both is expected true and object false, although an object file is named.
        bool debug, nepc, object, both;
        // O2 is the level when no word gives one. Of several the last counts, so -O3 -Os gives Os.
        opt_level level;
        // The assembly name is filled only with -S and is otherwise expected to be empty.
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
        // The expected level_given is worked out from the words instead of having a column: it
        // tells a default O2 from a level that was asked for. Looking for the prefix is enough,
        // because no file name in these rows starts with -O.
        bool named =
            std::any_of(c.words.begin(), c.words.end(), [](std::string_view a) { return a.starts_with("-O"); });
        EXPECT_EQ(w.level_given, named);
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

// A word before the files is judged by its first character: -g is an unknown option, while stray
// is an unexpected word. The levels are a closed set, so -O4 and a bare -O are unknown options
// too. -S has to be followed by exactly three files, so both too few files and a -c after it bring
// the same message.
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
    // The expected text is also the label of the row, as several rows use the same file names.
    for (const auto& c : cases) EXPECT_EQ(xlat386::read_words(c.words).error, c.error) << c.error;
}

// A -Wa, word holds a list of items separated by commas. They are applied from left to right and
// on through later words, so a later item replaces an earlier one on the same subject. In the
// third row relocations are switched off, fatal warnings switched on, and compression goes from
// zlib to none.
TEST(XlatWords, AssemblerOptions) {
    using xlat386::compression;
    // clang-format off
    struct {
        args words;
        // relax is the only one of the four that starts out true; -mrelax-relocations=no clears it
        // and a later =yes brings it back. --no-warn and -W are two spellings for no_warn.
        bool noexecstack, relax, fatal, no_warn;
        // Empty means that no word spoke of compression, which is kept apart from none, an
        // explicit request to leave the sections uncompressed. The option without a value asks for
        // zlib.
        std::optional<compression> compress;
        // These add up over the words instead of replacing each other, in the order given.
        strings include_dirs;
    } const cases[] = {
        {{"-Wa,--noexecstack"}, true, true, false, false, std::nullopt, {}},
        {{"-Wa,--compress-debug-sections"}, false, true, false, false, compression::zlib, {}},
        {{"-Wa,--compress-debug-sections=none"}, false, true, false, false, compression::none, {}},
        // Several in one word, and the later of two words.
        {{"-Wa,-mrelax-relocations=no,--fatal-warnings", "-Wa,--compress-debug-sections=zlib",
          "-Wa,--nocompress-debug-sections"},
         false, false, true, false, compression::none, {}},
        {{"-Wa,-mrelax-relocations=no", "-Wa,-mrelax-relocations=yes"}, false, true, false, false, std::nullopt, {}},
        {{"-Wa,--no-warn"}, false, true, false, true, std::nullopt, {}},
        {{"-Wa,-W"}, false, true, false, true, std::nullopt, {}},
        // A directory joined or as the next item.
        {{"-Wa,-I,/inc", "-Wa,-I/other,--noexecstack"}, true, true, false, false, std::nullopt, {"/inc", "/other"}},
        // What describes assembly sources changes nothing here.
        {{"-Wa,-g,--gdwarf-5", "-Wa,--gen-debug,--gdwarf-2"}, false, true, false, false, std::nullopt, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The rows are const and hold only the -Wa words, so the two file names are added to a
        // copy; without them read_words would refuse the command for lack of input and output.
        args words = c.words;
        words.insert(words.end(), {"in.t", "out.o"});
        xlat386::words w = xlat386::read_words(words);
        SCOPED_TRACE(std::string(c.words.front()));
        EXPECT_EQ(w.error, "");
        EXPECT_EQ(w.assembler.noexecstack, c.noexecstack);
        EXPECT_EQ(w.assembler.relax_relocations, c.relax);
        EXPECT_EQ(w.assembler.fatal_warnings, c.fatal);
        EXPECT_EQ(w.assembler.no_warn, c.no_warn);
        EXPECT_EQ(w.assembler.compress, c.compress);
        EXPECT_EQ(w.assembler.include_dirs, c.include_dirs);
        // Shows that the -Wa words, including a directory given as an item of its own, do not
        // shift which word is taken as the input.
        EXPECT_EQ(w.input, "in.t");
    }
}

// The message starts with the whole word and then names the item at fault, so a good item beside
// it does not save the word. An empty item reads differently by its place: after -I it is a
// missing directory, as in -Wa,-I, while elsewhere it is an empty option.
TEST(XlatWords, RefusesAssemblerOptionsItCannotHonour) {
    struct {
        std::string_view word;
        std::string error;
    } const cases[] = {
        {"-Wa,--64", "-Wa,--64: the integrated assembler knows no option --64"},
        {"-Wa,--noexecstack,--execstack",
         "-Wa,--noexecstack,--execstack: the integrated assembler knows no option --execstack"},
        {"-Wa,--gdwarf-6", "-Wa,--gdwarf-6: the integrated assembler knows no option --gdwarf-6"},
        {"-Wa,--noexecstack=yes", "-Wa,--noexecstack=yes: the integrated assembler knows no option --noexecstack=yes"},
        {"-Wa,-mrelax-relocations",
         "-Wa,-mrelax-relocations: the integrated assembler knows no option -mrelax-relocations"},
        {"-Wa,-mrelax-relocations=maybe", "-Wa,-mrelax-relocations=maybe: maybe is no value for -mrelax-relocations"},
        {"-Wa,--compress-debug-sections=zlib-gnu",
         "-Wa,--compress-debug-sections=zlib-gnu: zlib-gnu is no value for --compress-debug-sections"},
        {"-Wa,-I", "-Wa,-I: -I names no directory"},
        {"-Wa,-I,", "-Wa,-I,: -I names no directory"},
        {"-Wa,", "-Wa,: an option is empty"},
        {"-Wa,--noexecstack,,-W", "-Wa,--noexecstack,,-W: an option is empty"},
    };
    // The expected message quotes the word, so a failure shows its row without a trace.
    for (const auto& c : cases) EXPECT_EQ(xlat386::read_words({c.word, "in.t", "out.o"}).error, c.error);
}

// The capsule's words as the installer reads them: later over earlier,
// as clang's code generator reads its driver's words, with what clang's
// driver implies.
TEST(XlatChoices, ReadsAsClangsDriver) {
    namespace san = xlat386::san;
    namespace cov = xlat386::cov;
    using xlat386::choices;
    // The two sanitizers whose recover bits are set from the start and stay set. It has to be
    // constexpr: the lambdas below read it without capturing it, and only a lambda without
    // captures converts to the function pointer in holds.
    constexpr unsigned kernel = san::kernel_address | san::kernel_hwaddress;
    struct {
        // All words of a row are read in order into one set of choices. For example, address,
        // undefined, bounds and fuzzer-no-link together give address | local_bounds | fuzzer:
        // undefined adds no bit of its own, and bounds appears as local_bounds.
        args words;
        // A function instead of a column for each field, so that a row states only what its words
        // are about and leaves the other choices unchecked.
        bool (*holds)(const choices&);
    } const cases[] = {
        {{},
         [](const choices& c) {
             // These are the defaults that other rows start from. Some choices begin as true, such
             // as unique_section_names and addrsig, and are switched off by a word; the names of
             // coverage and profile files begin as absent.
             return c.sanitizers == 0 && c.recover == kernel && !c.has_coverage() && c.coverage_type() == 0 &&
                    !c.atomic() && c.default_system_ignorelist && c.unique_section_names && c.addrsig &&
                    !c.coverage_notes && !c.profile_generate;
         }},
        {{"sanitize=address", "sanitize=undefined", "sanitize=bounds", "sanitize=fuzzer-no-link"},
         [](const choices& c) { return c.sanitizers == (san::address | san::local_bounds | san::fuzzer); }},
        // Use-after-scope as clang's driver hands it on (by default).
        {{"sanitize=address"}, [](const choices& c) { return !c.use_after_scope; }},
        {{"sanitize=address", "sanitize-option=-fsanitize-address-use-after-scope"},
         [](const choices& c) { return c.use_after_scope; }},
        {{"sanitize=address", "sanitize-option=-fno-sanitize-address-use-after-scope",
          "sanitize-option=-fsanitize-address-use-after-scope"},
         [](const choices& c) { return c.use_after_scope; }},
        {{"sanitize=address", "sanitize-option=-fno-sanitize-address-use-after-scope"},
         [](const choices& c) { return !c.use_after_scope; }},
        // A sanitizer's options count only with it: the kernel's address
        // sanitizer has none of the other's.
        {{"sanitize=kernel-address", "sanitize-option=-fsanitize-address-use-after-scope",
          "sanitize-option=-fsanitize-address-use-after-return=always",
          "sanitize-option=-fsanitize-address-use-odr-indicator"},
         [](const choices& c) {
             // Three words are given and none takes effect: after_return stays at its default,
             // runtime, although =always was asked for. The words are accepted all the same, since
             // the loop below expects no errors.
             return !c.use_after_scope && c.after_return == xlat386::use_after_return::runtime && !c.odr_indicator;
         }},
        {{"sanitize=kernel-memory", "sanitize-option=-fsanitize-memory-track-origins"},
         [](const choices& c) { return c.track_origins == 0; }},
        {{"sanitize=address", "sanitize-option=-fno-sanitize-thread-atomics"},
         [](const choices& c) { return c.thread_atomics; }},
        // The kernel's sanitizers recover whatever the words say.
        {{"sanitize-option=-fsanitize-recover=all", "sanitize-option=-fno-sanitize-recover=address,kernel-address"},
         [](const choices& c) {
             // recover=all first sets the bits of both memory and address. The second word then
             // clears address, but kernel_address stays although the same word names it.
             return (c.recover & san::memory) && !(c.recover & san::address) && (c.recover & san::kernel_address);
         }},
        {{"sanitize-option=-fsanitize-recover", "sanitize-option=-fno-sanitize-recover"},
         [](const choices& c) { return c.recover == kernel; }},
        {{"sanitize=memory", "sanitize-option=-fsanitize-memory-track-origins"},
         [](const choices& c) { return c.track_origins == 2; }},
        {{"sanitize=memory", "sanitize-option=-fsanitize-memory-track-origins=1"},
         [](const choices& c) { return c.track_origins == 1; }},
        {{"sanitize=memory", "sanitize-option=-fsanitize-memory-track-origins",
          "sanitize-option=-fno-sanitize-memory-track-origins"},
         [](const choices& c) { return c.track_origins == 0; }},
        {{"sanitize=address", "sanitize-option=-fsanitize-address-use-after-return=always",
          "sanitize-option=-fsanitize-address-destructor=none"},
         [](const choices& c) { return c.after_return == xlat386::use_after_return::always && !c.module_destructor; }},
        // Coverage: an instrumentation without a kind means edges; the kind
        // named wins; trace-cmp alone has no kind but is coverage still.
        {{"sanitize-option=-fsanitize-coverage=trace-pc-guard"},
         [](const choices& c) { return c.coverage_type() == 3; }},
        {{"sanitize-option=-fsanitize-coverage=func,trace-pc-guard"},
         [](const choices& c) { return c.coverage_type() == 1; }},
        {{"sanitize-option=-fsanitize-coverage=trace-cmp"},
         [](const choices& c) { return c.coverage_type() == 0 && c.has_coverage(); }},
        {{"sanitize-option=-fsanitize-coverage=edge,trace-pc-guard,trace-cmp",
          "sanitize-option=-fno-sanitize-coverage=trace-pc-guard,edge"},
         [](const choices& c) { return c.coverage == cov::trace_cmp; }},
        {{"sanitize-option=-fsanitize-coverage=trace-pc-guard", "sanitize-option=-fsanitize-coverage=0"},
         [](const choices& c) { return !c.has_coverage(); }},
        {{"sanitize=fuzzer"},
         [](const choices& c) {
             // Naming the fuzzer brings coverage with it although no coverage word is given:
             // edges, which are type 3, and these four features.
             constexpr unsigned fuzzer = cov::inline_8bit_counters | cov::pc_table | cov::stack_depth | cov::trace_cmp;
             // Masking before the comparison asks that all four bits be set and allows others
             // beside them.
             return c.coverage_type() == 3 && (c.coverage & fuzzer) == fuzzer;
         }},
        // The LLVM options that clang's driver makes of the sanitizers' own.
        {{"sanitize=thread", "sanitize-option=-mllvm=-tsan-instrument-atomics=0",
          "sanitize-option=-mllvm=-tsan-instrument-func-entry-exit=0"},
         [](const choices& c) { return !c.thread_atomics && !c.thread_func_entry_exit && c.thread_memory_access; }},
        {{"sanitize=address", "sanitize-option=-mllvm=-asan-detect-invalid-pointer-cmp",
          "sanitize-option=-mllvm=-asan-instrumentation-with-call-threshold=0"},
         [](const choices& c) { return (c.sanitizers & san::pointer_compare) && c.outline_instrumentation; }},
        {{"debugger-tuning=lldb"}, [](const choices& c) { return c.tuning_for == xlat386::debugger::lldb; }},
        {{}, [](const choices& c) { return c.tuning_for == xlat386::debugger::gdb; }},
        // What clang's driver hands its code generator.
        {{"sanitize-option=-fsanitize-coverage-type=2", "sanitize-option=-fsanitize-coverage-trace-pc-guard"},
         [](const choices& c) { return c.coverage_type() == 2 && (c.coverage & cov::trace_pc_guard); }},
        {{"sanitize-option=-fsanitize-system-ignorelist=/sys.txt", "sanitize-option=-fsanitize-ignorelist=/mine.txt"},
         [](const choices& c) {
             // The two kinds of list are kept apart, each in its own field, and naming a system
             // list takes the place of the default one.
             return !c.default_system_ignorelist && c.system_ignorelists == strings{"/sys.txt"} &&
                    c.ignorelists == strings{"/mine.txt"};
         }},
        {{"sanitize-option=-fsanitize-ignorelist=/mine.txt", "sanitize-option=-fno-sanitize-ignorelist"},
         [](const choices& c) { return !c.default_system_ignorelist && c.ignorelists.empty(); }},
        {{"sanitize-option=-fsanitize-trap=undefined", "sanitize-option=-fsanitize-minimal-runtime"},
         [](const choices& c) { return c.sanitizers == 0 && c.errors.empty(); }},
        // gcov-style coverage: the counters are atomic with threads' sanitizer
        // unless the words say otherwise.
        {{"coverage-notes=/o/x.gcno", "coverage-data=/o/x.gcda", "sanitize=thread"},
         [](const choices& c) {
             // The two names are dereferenced without a test, so the words of this row have to set
             // both. The next row gives no notes file and therefore tests coverage_notes with !
             // instead.
             return *c.coverage_notes == "/o/x.gcno" && *c.coverage_data == "/o/x.gcda" && c.atomic();
         }},
        {{"coverage-data=x.gcda", "sanitize=thread", "profile-update=single"},
         [](const choices& c) { return !c.coverage_notes && !c.atomic(); }},
        {{"profile-update=prefer-atomic"}, [](const choices& c) { return c.atomic(); }},
        // Profiles are named as clang's driver names them.
        {{"profile-generate="}, [](const choices& c) { return *c.profile_generate == "default_%m.profraw"; }},
        {{"profile-generate=out/default_%m.profraw"},
         [](const choices& c) { return *c.profile_generate == "out/default_%m.profraw"; }},
        {{"cs-profile-generate="}, [](const choices& c) { return *c.cs_profile_generate == "default_%m.profraw"; }},
        {{"profile-use="}, [](const choices& c) { return *c.profile_use == "default.profdata"; }},
        {{"profile-use=p/x.profdata", "profile-instr-generate="},
         [](const choices& c) { return *c.profile_use == "p/x.profdata" && c.instr_generate->empty(); }},
        // The pipeline's choices: absent, the level's; the last of a pair.
        {{"unroll-loops", "no-unroll-loops", "vectorize-loops"},
         [](const choices& c) {
             // A tuning has three states so that a word left out differs from one that says no:
             // vectorize_slp has no word here and stays at level, while unroll_loops was switched
             // off by the later of its two words.
             return c.unroll_loops == xlat386::tuning::off && c.vectorize_loops == xlat386::tuning::on &&
                    c.vectorize_slp == xlat386::tuning::level;
         }},
        // The level the units were produced at; a merge of units of several
        // levels has none.
        {{"opt-level=0"}, [](const choices& c) { return c.produced_level == "0"; }},
        {{"opt-level=s", "opt-level=s"}, [](const choices& c) { return c.produced_level == "s"; }},
        {{"opt-level=0", "opt-level=3", "opt-level=0"}, [](const choices& c) { return c.produced_level.empty(); }},
        {{"function-sections", "no-unique-section-names", "compress-debug-sections=zlib", "align-loops=64",
          "stack-usage=x.su", "binutils-version=2.35"},
         [](const choices& c) {
             // data_sections is checked because function-sections has to leave it alone; the other
             // fields show that each word reaches its own choice when many are given together.
             return c.function_sections && !c.data_sections && !c.unique_section_names &&
                    c.compress == xlat386::compression::zlib && c.align_loops == 64 && c.stack_usage == "x.su" &&
                    c.binutils_version == "2.35";
         }},
    };
    // Counts with an index because a row has no text to name it by; a failure reports the
    // position, starting at 0.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        choices c = xlat386::read_choices(cases[i].words);
        // Checked as well as holds, because a word that was refused would leave the defaults in
        // place, and a row that expects a default would then pass without its words having been
        // understood.
        EXPECT_EQ(c.errors, strings{}) << "case " << i;
        EXPECT_TRUE(cases[i].holds(c)) << "case " << i;
    }
}

// Each row gives one word and the reason for its refusal. Words differ in whether they take a
// value: sanitize alone lacks one, and data-sections=yes has one too many. The values are checked
// too: align-loops=48 is refused because 48 is 32 + 16, while the 64 in the test above is a power
// of two.
TEST(XlatChoices, NamesEachWordItCannotHonour) {
    struct {
        // Whether a value is valid depends on the word: "all" is accepted after
        // -fsanitize-recover= in the test above, but it is no sanitizer that sanitize= can name.
        std::string_view word;
        std::string error;
    } const cases[] = {
        {"bogus", "this installer does not know it"},
        {"sanitize", "it needs a value (sanitize=...)"},
        {"data-sections=yes", "it takes no value"},
        {"sanitize=bogus", "clang knows no sanitizer \"bogus\""},
        {"sanitize=all", "clang knows no sanitizer \"all\""},
        {"sanitize=", "clang knows no sanitizer \"\""},
        {"sanitize-option=-fsanitize-bogus", "this installer knows no such sanitizer option"},
        {"sanitize-option=-fsanitize-address-use-after-scope=1", "this installer knows no such sanitizer option"},
        {"sanitize-option=-fsanitize-coverage=edge,bogus", "clang has no coverage feature \"bogus\""},
        {"sanitize-option=-fsanitize-coverage-bogus", "this installer knows no such sanitizer option"},
        {"sanitize-option=-fsanitize-coverage-type=4", "the coverage type is 0 to 3"},
        {"sanitize-option=-fsanitize-recover=address,bogus", "clang knows no sanitizer \"bogus\""},
        {"sanitize-option=-fsanitize-memory-track-origins=3", "the level is 0, 1 or 2"},
        {"sanitize-option=-fsanitize-address-use-after-return=sometimes", "the mode is never, runtime or always"},
        {"sanitize-option=-fsanitize-address-destructor=local", "the kind is none or global"},
        {"compress-debug-sections=zlib-gnu", "the kind is zlib or none"},
        {"align-loops=48", "the alignment is a power of two"},
        {"align-loops=x", "the alignment is a power of two"},
        {"profile-update=maybe", "the mode is single, atomic or prefer-atomic"},
        {"debugger-tuning=gdb6", "the debugger is gdb, lldb, sce or dbx"},
        {"opt-level=2x", "the level is one of 0 1 2 3 s z"},
        {"opt-level=", "the level is one of 0 1 2 3 s z"},
        {"sanitize-option=-mllvm=-inline-threshold=1000",
         "this installer takes no such LLVM option from clang's driver"},
        {"sanitize-option=-mllvm", "this installer knows no such sanitizer option"},
    };
    for (const auto& c : cases) {
        xlat386::choices read = xlat386::read_choices({c.word});
        // The expected text is the quoted word in a fixed frame with the reason at its end, for
        // example: the code-generation choice "align-loops=x": the alignment is a power of two.
        // Comparing with a list of one also asks that a bad word bring no second error.
        EXPECT_EQ(read.errors, strings{"the code-generation choice \"" + std::string(c.word) + "\": " + c.error});
    }
    // Profiles that do not go together, as in clang.
    EXPECT_EQ(xlat386::read_choices({"profile-generate=", "profile-use=x.profdata"}).errors,
              strings{"the code-generation choices profile-generate and profile-use: they do not go together"});
    // The message names the two choices in its own fixed order, not in the order of the words,
    // which here begin with cs-profile-generate.
    EXPECT_EQ(xlat386::read_choices({"cs-profile-generate=", "profile-generate=dir"}).errors,
              strings{"the code-generation choices profile-generate and cs-profile-generate: they do not go together"});
    // Of the three ways to pair these profile choices, this is the one that is accepted, so the
    // check for conflicts has to let it through.
    EXPECT_EQ(xlat386::read_choices({"cs-profile-generate=", "profile-use=x.profdata"}).errors, strings{});
    // Every word that cannot be honoured is named, not only the first.
    EXPECT_EQ(xlat386::read_choices({"bogus", "function-sections", "sanitize=bogus"}).errors.size(), 2u);
}

// The target that nld links for and the installer installs for, which the
// environments of the other targets name; this machine's when none is.
TEST(BackendWords, TakeTheTarget) {
    // Has a name, unlike the row types of the other tests, because the tables for nld and for
    // xlat386 share it.
    struct target_case {
        args words;
        // An empty target means that no word named one; the caller can tell this from a given
        // target, since -target= without a value is refused.
        std::string target, error;
    };
    const target_case nld_cases[] = {
        {{"-target=aarch64-unknown-linux-gnu", "-L/t", "-lansi", "-o", "x.t", "x.j"}, "aarch64-unknown-linux-gnu", ""},
        {{"-o", "x.t", "x.j"}, "", ""},
        {{"-target=", "-o", "x.t", "x.j"}, "", "unknown option -target="},
        // After the output, a word that looks like it is an input.
        {{"-o", "x.t", "-target=riscv64"}, "", ""},
    };
    // Both fields are compared in the refused rows too, so a refusal has to leave the target
    // empty.
    for (const auto& c : nld_cases) {
        nld::words w = nld::read_words(c.words);
        EXPECT_EQ(w.error, c.error);
        EXPECT_EQ(w.target, c.target);
    }
    // The target is an option like the others and may stand before or after them, but it has to
    // come ahead of -S, which is tied to the three files. A value has to be joined with =, so a
    // bare -target is as unknown as one with nothing after the sign.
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

// The producer's check of the words it writes.
TEST(CodegenWords, KnownToTheInstaller) {
    // The producer's check has to agree with read_choices, or it would write words that the
    // installer refuses. The first three stand for the kinds of word: one without a value, one
    // whose value may be empty, and one that needs a value.
    EXPECT_TRUE(host::known_codegen_word("function-sections"));
    EXPECT_TRUE(host::known_codegen_word("profile-generate="));
    EXPECT_TRUE(host::known_codegen_word("sanitize=address"));
    // These fail on the same grounds as in read_choices: a value is missing here, and the next
    // word has one that it does not take.
    EXPECT_FALSE(host::known_codegen_word("sanitize"));
    EXPECT_FALSE(host::known_codegen_word("function-sections=yes"));
    // This is only the tail of a known word, so names have to match as a whole.
    EXPECT_FALSE(host::known_codegen_word("sections"));
    EXPECT_FALSE(host::known_codegen_word(""));
}

// nview takes its files from the end as xlat386 does, and with the same wording for its errors.
// The option for debug differs: here it is -g and -H is refused, while xlat386 takes -H and
// refuses -g.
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
        // The guard is needed for more than the meaning of the fields: the row with the single
        // word in.j would make size() - 2 wrap round to a huge index.
        if (c.error.empty()) {
            EXPECT_EQ(w.debug, c.debug);
            // The expected names are taken from the row itself by their place, the last two words,
            // so the table needs no columns for them.
            EXPECT_EQ(w.input, c.words[c.words.size() - 2]);
            EXPECT_EQ(w.output, c.words.back());
        }
    }
}

}  // namespace
