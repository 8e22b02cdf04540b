// Environment files: the line reader, its warnings and escapes, the base
// directory substitution and the search path.
#include <gtest/gtest.h>

#include <algorithm>

#include "support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "driver/list.h"
#include "driver/utility.h"
#include "settings/environ.h"
#include "settings/flags.h"
#include "settings/wycdir.h"

namespace {

namespace fs = std::filesystem;

// Replaces a global for the lifetime of this object and writes the earlier value back on
// destruction. The old value is copied before the assignment, so two of these on one global unwind
// correctly in reverse order. Copying is deleted because a second object would restore the same
// global again, perhaps after somebody else had set it.
template <class T>
struct saved {
    T& ref;
    T old;
    saved(T& r, T now) : ref(r), old(r) { ref = now; }
    ~saved() { ref = old; }
    saved(const saved&) = delete;
    saved& operator=(const saved&) = delete;
};

// gtest builds a new fixture object for each test, so the globals below start from these values
// every time. They go back after TearDown, when the members are destroyed, even if the test
// stopped at a failed ASSERT.
struct environ_fixture : testing::Test {
    fs::path dir;
    saved<const char*> pn{progname, nullptr};
    saved<int> status{exit_status, 0};
    saved<int> warn{warnings, 1};
    saved<const char*> td{temporary_dir, "unset"};
    saved<const char*> ed{environ_dir, "unset"};
    saved<const char*> path{envpath, "."};
    // The path and its length are separate globals and have to agree: "/base" has 5 characters.
    // The %s cases in SettingLines expand to this path.
    saved<const char*> base{wycdir, "/base"};
    saved<std::size_t> baselen{wycdirlen, 5};
    saved<list*> link{opt_link, nullptr};
    saved<list*> cc{exec_cc, nullptr};

    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the template must be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/wyc-environ-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // A value inherited from the shell that runs the tests would otherwise show up in the
        // search path.
        unsetenv("WYCENV");
    }
    void TearDown() override {
        unsetenv("WYCENV");
        fs::remove_all(dir);
    }
    // Missing parent directories are created, so name may contain slashes, as in "a/sub/e". The
    // stream is a temporary that closes at the end of its statement, so the text is in the file
    // before the path is returned.
    std::string write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // Reads text as an environment; gives back what was reported.
    std::string read(const std::string& text) {
        // The path is absolute, so the outcome does not depend on envpath. Each call overwrites
        // the same file.
        std::string p = write("env", text);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(read_env_aux(p.c_str()));
        return testing::internal::GetCapturedStderr();
    }
};

struct line_case {
    const char* text;
    const char* value;     // temporary_dir afterwards
    const char* warnings;  // the warnings, in order, without the prefixes
};

// The table pairs one text with the value left behind and the warnings given. A faulty line may
// still set something: 'q' leaves q' and two warnings, while a complete line without a final
// newline keeps its value and gives one.
TEST_F(environ_fixture, SettingLines) {
    const line_case cases[] = {
        {"+TEMP \"/t\"\n", "/t", ""},
        {"+TEMP  \"/t\"\n", "/t", ""},
        {"+TEMP\t \"/t\" \t\n", "/t", ""},
        {"+TEMP \"a\\\"b\\\\c\\d\"\n", "a\"b\\cd", ""},
        {"+TEMP \"with blanks\"\n", "with blanks", ""},
        {"+TEMP \"%s/tmp:%s\"\n", "/base/tmp:/base", ""},
        {"+TEMP \"\"\n", "", ""},
        {"+TEMP \"open\n", "open", "Illegal environmental value for +TEMP|"},
        {"+TEMP \"open\\\n", "open", "Illegal environmental value for +TEMP|"},
        {"+TEMP=\"eq\"\n", "eq", "Illegal environmental variable, +TEMP|"},
        {"+TEMP\n", "", "Illegal environmental variable, +TEMP|Illegal environmental value for +TEMP|"},
        {"+TEMP", "", "Illegal environmental variable, +TEMP|Illegal environmental value for +TEMP|"},
        {"+TEMP   \n", "", "Illegal environmental value for +TEMP|"},
        {"+TEMP 'q'\n", "q'", "Illegal environmental value for +TEMP|Illegal environmental value for +TEMP|"},
        {"+TEMP \"v\" junk\n", "v", "Illegal environmental value for +TEMP|"},
        {"+TEMP \"last\"", "last", "Illegal environmental value for +TEMP|"},
        // Lines that are not setting lines are passed over in silence.
        {" +TEMP \"x\"\n#TEMP \"x\"\ntemp \"x\"\n\n", "unset", ""},
        {"+TEMP \"1\"\n+TEMP \"2\"\n", "2", ""},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.text);
        // The marker separates a line that set nothing ("unset") from one that set an empty string
        // ("").
        temporary_dir = "unset";
        std::string err = read(c.text);
        std::string expected;
        // Every warning in the table ends in a bar, the last one too, because strchr must find one
        // on each round. "A|B|" becomes "Warning: A.\nWarning: B.\n", and an empty string demands
        // silence.
        for (const char* w = c.warnings; *w;) {
            const char* bar = std::strchr(w, '|');
            expected += "Warning: " + std::string(w, bar) + ".\n";
            w = bar + 1;
        }
        EXPECT_EQ(err, expected);
        EXPECT_STREQ(temporary_dir, c.value);
    }
    EXPECT_EQ(exit_status, 0);
}

// A line longer than the reader's piece is cut, and the rest is a line of
// its own (which here does not start like a setting line); the cut is said.
TEST_F(environ_fixture, LongLinesAreReadInPieces) {
    [[maybe_unused]] pool_strings_kept kept;
    // The opening +TEMP, blank and quote take 7 of the 4999 characters in a piece, which leaves
    // 4992 of the 6000 letters. The other 1008 start the next piece, and since that begins with an
    // a it sets nothing. The +CC line after it must still be read normally.
    std::string err = read("+TEMP \"" + std::string(6000, 'a') + "\"\n+CC \"/cc\"\n");
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "Warning: Illegal environmental value for +TEMP.\n");
    EXPECT_NE(err.find("Warning: Line of more than 4999 characters in environment "), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(std::string(temporary_dir), std::string(4999 - 7, 'a'));
    ASSERT_NE(exec_cc, nullptr);
    EXPECT_STREQ(exec_cc->item, "/cc");
}

// A value is split at blanks into list items. The + form of CC adds at the end and the < form at
// the front, hence /w before /a/cc and -q. The refused >FLAG_LD line must leave no -y in the link
// options.
TEST_F(environ_fixture, KeysReachTheirSettings) {
    std::string err = read("+FLAG_LD \"-s -x\"\n"
                           ">FLAG_LD \"-y\"\n"
                           "+CC \"/a/cc -q\"\n"
                           "<CC \"/w\"\n"
                           "+NOSUCH \"v\"\n"
                           "+ENVIRONMENT \"v\"\n");
    EXPECT_NE(err.find("Warning: Unknown environmental variable, >FLAG_LD."), std::string::npos) << err;
    EXPECT_NE(err.find("Warning: Unknown environmental variable, +NOSUCH."), std::string::npos) << err;
    EXPECT_NE(err.find("Warning: +E options no longer supported."), std::string::npos) << err;
    std::string links;
    for (list* p = opt_link; p; p = p->next) links += std::string(p->item) + ";";
    EXPECT_EQ(links, "-s;-x;");
    std::string ccs;
    for (list* p = exec_cc; p; p = p->next) ccs += std::string(p->item) + ";";
    EXPECT_EQ(ccs, "/w;/a/cc;-q;");
}

TEST_F(environ_fixture, SearchPath) {
    environ_dir = "/inst/env";
    find_envpath();
    EXPECT_STREQ(envpath, "/inst/env:.");
    const char* same = envpath;
    find_envpath();
    // This compares the pointers, not the text: a repeated call must not replace the string.
    EXPECT_EQ(envpath, same);  // unchanged text keeps the string
    setenv("WYCENV", "/first", 1);
    find_envpath();
    // The new entry stands before one copy of /inst/env, so the result is not stacked on the path
    // made by the previous call.
    EXPECT_STREQ(envpath, "/first:/inst/env:.");

    // First entry that opens wins; a directory of that name does not.
    std::string a = (dir / "a").string(), b = (dir / "b").string();
    write("a/sub/e", "+TEMP \"a\"\n");
    write("b/e", "+TEMP \"b\"\n");
    write("b/sub/e", "+TEMP \"b-sub\"\n");
    // A directory called e sits in the entry searched first, so the lookup of "e" has to go on to
    // b/e.
    fs::create_directories(dir / "a" / "e");
    // Empty entries at the front and in the middle must do no harm. The joined string dies with
    // this statement, so envpath needs storage of its own.
    envpath = string_copy((":" + a + "::" + b).c_str());
    EXPECT_TRUE(read_env_aux("e"));
    EXPECT_STREQ(temporary_dir, "b");
    EXPECT_TRUE(read_env_aux("sub/e"));
    EXPECT_STREQ(temporary_dir, "a");

    // read_env_aux reports a failure by its result alone; the single warning expected below comes
    // from read_env.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_env_aux(""));
    EXPECT_FALSE(read_env_aux("missing"));
    EXPECT_FALSE(read_env_aux((a + "/e").c_str()));  // absolute: that file only
    read_env("missing");
    show_envpath();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Warning: Can't find environment, missing.\n"
                   "Information: Environment path is \"/first:/inst/env:.\".\n");
    EXPECT_EQ(exit_status, 0);
}

// An environment that reads itself again stops with a message, not a crash.
TEST_F(environ_fixture, SelfReferenceEnds) {
    std::string self = (dir / "self").string();
    // The file holds a -Y option with its own path, so reading it asks for the same file again
    // before the first reading has ended.
    write("self", "+FLAG \"-Y" + self + "\"\n");
    testing::internal::CaptureStderr();
    read_env(self.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: Environments nested too deeply, " + self + "."), std::string::npos) << err;
    EXPECT_EQ(exit_status, 1);
}

}  // namespace
