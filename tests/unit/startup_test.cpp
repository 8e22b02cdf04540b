// The generated start-up, end-up and token-definition files: their texts,
// headers and names, and the safe creation that other users of the
// temporary directory cannot subvert.
#include <gtest/gtest.h>

#include "support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "driver/list.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"
#include "tools/startup.h"

namespace {

// A private temporary directory and fresh, unnamed generated files; every
// global the module touches is put back afterwards.
class StartupTest : public ::testing::Test {
protected:
    // temporary_dir borrows this string's characters, so it must not be changed or destroyed while
    // the global points at it. TearDown puts the old pointer back before the member goes away.
    std::string dir;
    const char* saved_tempdir = temporary_dir;
    const char* saved_h = name_h_file;
    int saved_dry = dry_run, saved_status = exit_status, saved_keep = keeps[STARTUP_FILE];
    // Only the list heads are saved. Restoring them drops whatever the test recorded in front and
    // leaves earlier entries reachable.
    list* saved_startup = opt_startup;
    list* saved_endup = opt_endup;

    void SetUp() override {
        char tmpl[] = "/tmp/wyc_startup_test.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        temporary_dir = dir.c_str();
        // Names left by an earlier test would point outside the new directory. With them null, the
        // next text added has to pick a name under the current temporary_dir.
        forget_files();
        dry_run = 0;
        keeps[STARTUP_FILE] = 0;
    }
    void TearDown() override {
        // The order counts: close the streams, unlink while the names are still known, and only
        // then forget them. A name is null when nothing was added to its file, and after a dry run
        // it may have no file behind it, in which case unlink just fails.
        close_startup();
        for (const char* name : {startup_name, endup_name, tokdef_name})
            if (name) unlink(name);
        forget_files();
        std::string rm = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(rm.c_str()), 0);
        temporary_dir = saved_tempdir;
        name_h_file = saved_h;
        dry_run = saved_dry;
        exit_status = saved_status;
        keeps[STARTUP_FILE] = static_cast<unsigned char>(saved_keep);
        opt_startup = saved_startup;
        opt_endup = saved_endup;
    }
    // Clears the names and options without closing or deleting anything. A caller that still needs
    // a path must copy it first, and an open file should be closed before this.
    static void forget_files() {
        startup_name = endup_name = tokdef_name = nullptr;
        startup_opt = endup_opt = nullptr;
    }
};

constexpr const char* startup_header = "#line 1 \"wyc_startup.h\"\n";
constexpr const char* tokdef_header = "( make_tokdec ~char variety )\n( make_tokdec ~signed_int variety )\n\n";

// A null option ends the table. Comparing the size of the set with the count shows that no option
// appears twice, since a duplicate would make the set smaller than 59. Each text must end its own
// line, because the texts are written one after another with nothing added between them.
TEST(PragmaMap, HoldsFiftyNineDistinctOptions) {
    std::set<std::string> options;
    int n = 0;
    for (const pragma_entry* p = pragma_map; p->option; ++p, ++n) {
        options.insert(p->option);
        ASSERT_NE(p->text, nullptr);
        EXPECT_EQ(p->text[std::strlen(p->text) - 1], '\n') << p->option;
    }
    EXPECT_EQ(n, 59);
    EXPECT_EQ(options.size(), 59u);
}

TEST_F(StartupTest, CompilationModeOptionsWriteTheirPragmas) {
    struct {
        const char* option;
        const char* text;
    } const cases[] = {
        {"fall_thru=warn", "#pragma Ombrel fall into case warning\n"},
        {"variable=check", "#pragma Ombrel variable analysis on\n"},
        {"complete_struct=dont", "#pragma Ombrel complete struct/union analysis off\n"},
        {"convert_int_ptr=warn", "#pragma Ombrel conversion analysis (int-pointer) warning\n"},
        {"discard_func_ret=check", "#pragma Ombrel discard analysis (function return) on\n"},
        {"unused_static=dont", "#pragma Ombrel discard analysis (static) off\n"},
        // Checking implicit declarations switches the feature off, and back.
        {"implicit_func=check", "#pragma Ombrel implicit function declaration off\n"},
        {"implicit_func=dont", "#pragma Ombrel implicit function declaration on\n"},
        {"interface_decl=check", "#pragma Ombrel incompatible interface declaration disallow\n"},
        {"void_ret=dont", "#pragma Ombrel incompatible void return allow\n"},
        {"printf=check", "#undef __NO_PRINTF_CHECKS\n"},
        {"printf=warn", "#undef __NO_PRINTF_CHECKS\n"},
        {"printf=dont", "#ifndef __NO_PRINTF_CHECKS\n#define __NO_PRINTF_CHECKS 1\n#endif\n"},
        {"unreached=warn", "#pragma Ombrel unreachable code warning\n"},
        {"start_scope", "#pragma Ombrel begin\n"},
        {"end_scope", "#pragma Ombrel end\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        add_pragma(c.option);
        expected += c.text;
    }
    close_startup();
    std::string text = slurp(startup_name);
    // rfind with position 0 can match only at the start, which makes it a prefix test. It is an
    // ASSERT because the erase below would otherwise cut into unrelated text.
    ASSERT_EQ(text.rfind(startup_header, 0), 0u) << text;
    text.erase(0, std::strlen(startup_header));
    // Only the first compilation-mode option of a process opens the scope.
    const std::string begin = "#pragma Ombrel begin\n";
    if (text.rfind(begin + "#pragma Ombrel fall", 0) == 0) text.erase(0, begin.size());
    EXPECT_EQ(text, expected);
    EXPECT_EQ(exit_status, saved_status);
}

TEST_F(StartupTest, UnknownModeOptionWarnsAndWritesNoPragma) {
    add_pragma("start_scope");  // the scope line is out of the way
    testing::internal::CaptureStderr();
    add_pragma("fall_thru=often");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: Unknown compilation mode option, fall_thru=often."), std::string::npos) << err;
    close_startup();
    EXPECT_EQ(slurp(startup_name).find("often"), std::string::npos);
}

// A token with no value is defined as 1, so "*FOO" gives make_int 1 while "*BAR=42" gives 42. Each
// option writes to two files: the declaration and interface lines go to the startup file and the
// definition goes to the token file.
TEST_F(StartupTest, TokensDeclareInStartupAndDefineInTokdef) {
    add_pragma("*FOO");
    add_pragma("*BAR=42");  // a literal: the option text is never written into
    close_startup();
    EXPECT_EQ(slurp(startup_name), std::string(startup_header) + "#pragma token EXP rvalue : int : FOO #\n"
                                                                 "#pragma interface FOO\n"
                                                                 "#pragma token EXP rvalue : int : BAR #\n"
                                                                 "#pragma interface BAR\n");
    EXPECT_EQ(slurp(tokdef_name), std::string(tokdef_header) +
                                      "( make_tokdef FOO exp\n  ( make_int ~signed_int 1 ) )\n\n"
                                      "( make_tokdef BAR exp\n  ( make_int ~signed_int 42 ) )\n\n");
}

TEST_F(StartupTest, NamesAndOptionsOfTheGeneratedFiles) {
    add_to_startup("#define A 1\n");
    add_to_endup("#undef A\n");
    add_to_tokdef("x\n");
    // The files are read back by name below, so they are closed first to get buffered text onto
    // the disk.
    close_startup();
    struct {
        const char* name;
        const char* prefix;
        const char* option;
        const char* option_word;
    } const files[] = {
        {startup_name, "ts", startup_opt, "-f"},
        {endup_name, "te", endup_opt, "-e"},
        {tokdef_name, "td", nullptr, nullptr},
    };
    std::set<std::string> names;
    for (const auto& f : files) {
        ASSERT_NE(f.name, nullptr);
        names.insert(f.name);
        EXPECT_EQ(std::string(f.name).rfind(dir + "/" + f.prefix, 0), 0u) << f.name;
        struct stat st;
        // lstat does not follow links, so a symbolic link in place of the file would fail the
        // regular-file check instead of being judged by its target.
        ASSERT_EQ(lstat(f.name, &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Owner read and write only: the mask drops the file-type bits and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.name;
        if (f.option_word) {
            EXPECT_EQ(std::string(f.option), std::string(f.option_word) + f.name);
        }
    }
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(slurp(endup_name), "#line 1 \"wyc_endup.h\"\n#undef A\n");
    // Every text is recorded for the status dump.
    bool recorded = false;
    // The list may already hold entries from before the test, so the whole of it is searched
    // instead of just one end.
    for (list* p = opt_startup; p; p = p->next) recorded |= std::strcmp(p->item, "#define A 1\n") == 0;
    EXPECT_TRUE(recorded);
}

// Closing does not end a file's life: the next text reopens it under the same name and appends.
// The header is written again on each opening, so the startup file reads header, A, header, B, and
// its line numbering restarts at the second header.
TEST_F(StartupTest, ReopeningAfterCloseAppendsWithItsHeader) {
    add_to_startup("A\n");
    add_to_tokdef("a\n");
    close_startup();
    const char* first = startup_name;
    add_to_startup("B\n");
    add_to_tokdef("b\n");
    close_startup();
    EXPECT_EQ(startup_name, first);  // one file, one name, for the whole run
    EXPECT_EQ(slurp(startup_name), std::string(startup_header) + "A\n" + startup_header + "B\n");
    EXPECT_EQ(slurp(tokdef_name), std::string(tokdef_header) + "a\n" + tokdef_header + "b\n");
}

// Later commands can still be shown in a dry run, because the name and its -f option are set even
// though no file appears.
TEST_F(StartupTest, DryRunNamesButCreatesNothing) {
    dry_run = 1;
    add_to_startup("#define A 1\n");
    ASSERT_NE(startup_name, nullptr);
    EXPECT_EQ(std::string(startup_opt), std::string("-f") + startup_name);
    EXPECT_FALSE(exists(startup_name));
}

// A name seen in a dry run is planted before the real write: an existing
// file or a link there is never written through, and never removed; the
// file is made under a fresh name instead, which the producer is given.
TEST_F(StartupTest, NeverWritesThroughAPlantedFileOrLink) {
    std::string victim = dir + "/victim";
    // The first pass plants a link to the victim file and the second an ordinary file, so both
    // kinds of existing path are met.
    for (bool as_link : {true, false}) {
        forget_files();
        { std::ofstream(victim) << "precious\n"; }
        // A dry run is the way to learn the name in advance, since it chooses one without creating
        // the file.
        dry_run = 1;
        add_to_startup("x\n");
        dry_run = 0;
        // Copied as a string, because startup_name is expected to change when the real write finds
        // the path taken.
        std::string planted = startup_name;
        if (as_link)
            ASSERT_EQ(symlink(victim.c_str(), startup_name), 0);
        else
            std::ofstream(startup_name) << "planted\n";
        exit_status = 0;
        add_to_startup("#define EVIL 1\n");
        EXPECT_EQ(exit_status, 0);
        EXPECT_NE(planted, startup_name);
        // The option was already built from the planted name, so it has to be rebuilt along with
        // the new one; otherwise the producer would be handed the planted file.
        EXPECT_EQ(std::string(startup_opt), std::string("-f") + startup_name);
        close_startup();
        // The "x" text from the dry run is absent: it was given a name but never reached a file.
        EXPECT_EQ(slurp(startup_name), std::string(startup_header) + "#define EVIL 1\n");
        EXPECT_EQ(slurp(victim.c_str()), "precious\n");
        std::string made = startup_name;
        remove_startup();
        EXPECT_FALSE(exists(made));
        EXPECT_TRUE(exists(planted)) << "someone else's file was removed";
        if (!as_link) {
            EXPECT_EQ(slurp(planted), "planted\n");
        }
        // For the link this removes the link itself and not the victim, which the next pass writes
        // afresh.
        unlink(planted.c_str());
    }
}

// Each generated file names itself in its open failure (here its directory
// is missing), and a failure costs only the text in hand: the next text
// tries again.
TEST_F(StartupTest, OpenFailuresNameTheirFile) {
    struct {
        void (*add)(const char*);
        // A pointer to the global and not its value: the names are still null when the table is
        // built and are filled in by the calls below.
        const char** name;
        const char* message;
    } const cases[] = {
        {add_to_startup, &startup_name, "Error: Can't open startup file, "},
        {add_to_endup, &endup_name, "Error: Can't open endup file, "},
        {add_to_tokdef, &tokdef_name, "Error: Can't open token definition file, "},
    };
    std::string missing = dir + "/missing";
    temporary_dir = missing.c_str();
    for (const auto& c : cases) {
        // The dry run gives each file a name inside the missing directory, so the real attempts
        // that follow fail at opening.
        dry_run = 1;
        c.add("named\n");
        dry_run = 0;
        exit_status = 0;
        // The second round shows that a failure is not remembered: the same error comes again for
        // the new text instead of silence.
        for (int attempt = 0; attempt < 2; ++attempt) {
            testing::internal::CaptureStderr();
            c.add("lost\n");
            std::string err = testing::internal::GetCapturedStderr();
            std::string line = std::string(c.message) + *c.name + ".\n";
            // Guards the subtraction below, which is unsigned and would wrap if the message were
            // shorter than expected. Only the tail is compared, so a prefix before "Error:" is
            // allowed, and the single newline shows that nothing else was reported.
            ASSERT_GE(err.size(), line.size()) << err;
            EXPECT_EQ(err.substr(err.size() - line.size()), line);
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
        EXPECT_EQ(exit_status, 1);
    }
    // With the directory in place the same names can be opened, and the text lost earlier must not
    // turn up in the file.
    ASSERT_EQ(mkdir(missing.c_str(), 0700), 0);
    for (const auto& c : cases) {
        c.add("kept\n");
        close_startup();
        std::string text = slurp(*c.name);
        EXPECT_EQ(text.find("lost"), std::string::npos) << text;
        EXPECT_NE(text.find("kept\n"), std::string::npos) << text;
    }
}

TEST_F(StartupTest, RemovedAtTheEndUnlessKept) {
    add_to_startup("A\n");
    add_to_tokdef("a\n");
    // Held as copies so that the paths can still be checked after remove_startup, whatever it does
    // with the globals.
    std::string made = startup_name, tok = tokdef_name;
    remove_startup();  // closes first: a run may end before the options are settled
    EXPECT_FALSE(exists(made.c_str()));
    EXPECT_FALSE(exists(tok.c_str()));

    forget_files();
    std::string kept = dir + "/kept_startup.h";
    // Set before the first text is added. The kept file's #line then names this path in place of
    // wyc_startup.h, and the temporary file is still gone after remove_startup.
    name_h_file = kept.c_str();
    keeps[STARTUP_FILE] = 1;
    add_to_startup("B\n");
    made = startup_name;
    remove_startup();
    EXPECT_FALSE(exists(made.c_str()));
    EXPECT_EQ(slurp(kept.c_str()), "#line 1 \"" + kept + "\"\nB\n");
}

}  // namespace
