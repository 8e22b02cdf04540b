// The error file's records and how zel_o shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error_file.h"
#include "zel_o/render.h"

namespace {

// Checks that records built by host::error_record come back whole from host::split_record, and
// that zel::render turns a run of them into compiler-style messages. The render tests join records
// with records(), which ends each one with a newline, and compare the whole output, so a changed
// space or escape code fails them. Settings come from zel::default_database or from text given to
// zel::read_database, which reports bad lines through a vector.
std::string records(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& l : lines) text += l + '\n';
    return text;
}

TEST(ErrorFile, FieldsSurviveTabsNewlinesAndBackslashes) {
    // The fields hold a tab, a newline and a backslash, the characters that could be mistaken for
    // the format's own. The record must still be a single line, since newlines separate records in
    // the file.
    std::string line = host::error_record("diagnostic", {"error", "a\tb.c", "3", "4", "two\nlines \\ here"});
    EXPECT_EQ(line.find('\n'), std::string::npos);
    auto f = host::split_record(line);
    EXPECT_EQ(f, (std::vector<std::string>{"diagnostic", "error", "a\tb.c", "3", "4", "two\nlines \\ here"}));
}

TEST(ZelRender, DiagnosticWithSourceCaretAndRanges) {
    // The tab counts as one column and is repeated in the marks line, which keeps the marks
    // aligned. Columns 2 to 7 become six spaces, 8-9 becomes two tildes, the caret stands at 10
    // and 12-12 gives one tilde.
    auto text =
        records({host::error_record("diagnostic", {"warning", "x.c", "2", "10", "odd"}),
                 host::error_record("source", {"\tint y = a + b;"}), host::error_record("marks", {"10", "8-9 12-12"})});
    EXPECT_EQ(zel::render(text, zel::default_database(), false), "x.c:2:10: warning: odd\n"
                                                                 "\tint y = a + b;\n"
                                                                 "\t      ~~^ ~\n");
}

TEST(ZelRender, IncludeStackOutermostFirstAndPlacelessDiagnostics) {
    auto text = records({host::error_record("included", {"b.h", "3"}), host::error_record("included", {"a.c", "1"}),
                         host::error_record("diagnostic", {"fatal", "c.h", "1", "10", "gone"}),
                         host::error_record("diagnostic", {"error", "nuvc", "0", "0", "unknown option -zap"}),
                         host::error_record("header", {"2", "/usr/include/x.h"}), "free text\twith a tab"});
    EXPECT_EQ(zel::render(text, zel::default_database(), false), "In file included from a.c:1:\n"
                                                                 "In file included from b.h:3:\n"
                                                                 "c.h:1:10: fatal error: gone\n"
                                                                 "nuvc: error: unknown option -zap\n"
                                                                 ".. /usr/include/x.h\n"
                                                                 "free text\twith a tab\n");
}

TEST(ZelRender, ColoursOnlyWhenAsked) {
    auto text = records({host::error_record("diagnostic", {"error", "x.c", "1", "2", "bad"}),
                         host::error_record("source", {"ab"}), host::error_record("marks", {"2", ""})});
    EXPECT_EQ(zel::render(text, zel::default_database(), true),
              "\033[1mx.c:1:2:\033[0m \033[1;31merror:\033[0m \033[1mbad\033[0m\n"
              "ab\n"
              " \033[1;32m^\033[0m\n");
    EXPECT_EQ(zel::render(text, zel::default_database(), false).find('\033'), std::string::npos);
    // A note's own text stays plain.
    auto note = records({host::error_record("diagnostic", {"note", "x.c", "1", "2", "here"})});
    EXPECT_EQ(zel::render(note, zel::default_database(), true), "\033[1mx.c:1:2:\033[0m \033[1;36mnote:\033[0m here\n");
}

TEST(ZelDatabase, SettingsOverTheBuiltInOnes) {
    std::vector<std::string> errors;
    // The label loses its surrounding spaces, "-" removes the colour of error, and 4 replaces the
    // caret's code. The bold place and message show that settings not mentioned keep their
    // built-in values.
    auto db = zel::read_database("# comment\nlabel error  big trouble \ncolour error -\ncolour caret 4\n", errors);
    EXPECT_TRUE(errors.empty());
    auto text = records({host::error_record("diagnostic", {"error", "x.c", "1", "1", "m"}),
                         host::error_record("source", {"a"}), host::error_record("marks", {"1", ""})});
    EXPECT_EQ(zel::render(text, db, true), "\033[1mx.c:1:1:\033[0m big trouble: \033[1mm\033[0m\n"
                                           "a\n"
                                           "\033[4m^\033[0m\n");
}

TEST(ZelDatabase, BadLinesAreNamed) {
    std::vector<std::string> errors;
    // Reading goes on after a bad line, so four errors come back, numbered from 1. The bare label
    // has an empty name, hence the message that ends in a space.
    zel::read_database("label\ncolour note bright\ncolour nobody 1\nshout error\n", errors);
    EXPECT_EQ(errors, (std::vector<std::string>{"line 1: nothing is called ", "line 2: bad value for colour note",
                                                "line 3: nothing is called nobody", "line 4: unknown setting shout"}));
}

}  // namespace
