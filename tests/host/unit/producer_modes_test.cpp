// The checking-mode lines and token lines as the producer reads them.
#include <gtest/gtest.h>

#include <string>

#include "nuvc/modes.h"
#include "nuvc/tokens.h"

namespace {

// A check line is a row's words followed by a state word which that row accepts. One row's words
// may begin another's: "conversion analysis off" is the plain row, yet "conversion analysis
// (int-float) on" is unknown, not the plain row with words left over. The severity depends on the
// row as well as the state word, so "off" can mean error.
TEST(ProducerModes, EachLineGivesItsRowAndSeverity) {
    struct {
        const char* text;
        nuvc::mode_line::kind what;
        // Null where the line names no row. The loop then compares the kind alone, and the
        // severity beside it just fills the column.
        const char* row;
        nuvc::severity severity;
    } cases[] = {
        {"begin", nuvc::mode_line::begin, nullptr, nuvc::severity::ignored},
        {"end", nuvc::mode_line::end, nullptr, nuvc::severity::ignored},
        {"complete struct/union analysis on", nuvc::mode_line::check, "complete struct/union analysis",
         nuvc::severity::error},
        {"conversion analysis (int-int explicit) warning", nuvc::mode_line::check,
         "conversion analysis (int-int explicit)", nuvc::severity::warning},
        {"conversion analysis off", nuvc::mode_line::check, "conversion analysis", nuvc::severity::ignored},
        // The feature, not a check: "off" forbids it.
        {"implicit function declaration off", nuvc::mode_line::check, "implicit function declaration",
         nuvc::severity::error},
        {"implicit function declaration on", nuvc::mode_line::check, "implicit function declaration",
         nuvc::severity::ignored},
        {"fall into case disallow", nuvc::mode_line::check, "fall into case", nuvc::severity::error},
        {"unreachable code allow", nuvc::mode_line::check, "unreachable code", nuvc::severity::ignored},
        // A state word of another row, an unknown row, a row alone.
        {"fall into case on", nuvc::mode_line::unknown, nullptr, nuvc::severity::ignored},
        {"conversion analysis (int-float) on", nuvc::mode_line::unknown, nullptr, nuvc::severity::ignored},
        {"variable analysis", nuvc::mode_line::unknown, nullptr, nuvc::severity::ignored},
        {"", nuvc::mode_line::unknown, nullptr, nuvc::severity::ignored},
    };
    for (const auto& c : cases) {
        nuvc::mode_line m = nuvc::read_mode_line(c.text);
        EXPECT_EQ(m.what, c.what) << c.text;
        if (c.row) {
            // Guards the use of m.row below. A failure here ends the whole test, so the cases
            // after it are not tried.
            ASSERT_NE(m.row, nullptr) << c.text;
            EXPECT_EQ(m.row->words, c.row) << c.text;
            EXPECT_EQ(m.severity, c.severity) << c.text;
        }
    }
}

// Every row checks something: a group of clang's or one of the producer's.
TEST(ProducerModes, EveryRowHasChecks) {
    // Either kind of check is enough, and a row may have both. One with neither would be a mode
    // line that has nothing to switch.
    for (const auto& row : nuvc::check_rows)
        EXPECT_TRUE(!row.groups.empty() || row.own != nuvc::own_check::none) << row.words;
}

TEST(ProducerTokens, LinesAsTheDriverWritesThemAndOthers) {
    struct {
        const char* text;
        const char* type;
        const char* name;
        const char* problem;  // a part of it; empty: read
    } cases[] = {
        {"EXP rvalue : int : SIZE #", "int", "SIZE", ""},
        {"EXP rvalue : unsigned long : MASK #", "unsigned long", "MASK", ""},
        {"EXP lvalue : int : SIZE #", "", "", "must be an rvalue"},
        {"NAT SIZE #", "", "", "only expression tokens"},
        {"EXP rvalue : struct s : SIZE #", "", "", "arithmetic type, not 'struct'"},
        {"EXP rvalue : : SIZE #", "", "", "expected a type"},
        {"EXP rvalue : int : 9LIVES #", "", "", "expected the token's name"},
        {"EXP rvalue : int : SIZE", "int", "SIZE", "expected '#'"},
    };
    for (const auto& c : cases) {
        nuvc::token_decl t = nuvc::read_token_line(c.text);
        // Looks at the first character: an empty string means the line must be read without a
        // problem. For a refused line the type and name are not compared, so the int and SIZE
        // given in the last case are not tested.
        if (*c.problem) {
            EXPECT_NE(t.problem.find(c.problem), std::string::npos) << c.text << ": " << t.problem;
            continue;
        }
        EXPECT_EQ(t.problem, "") << c.text;
        EXPECT_EQ(t.type, c.type) << c.text;
        EXPECT_EQ(t.name, c.name) << c.text;
    }
}

TEST(ProducerTokens, TheNameIsAnRvalueOfTheTokensSymbol) {
    std::string text = nuvc::token_text({"int", "SIZE", ""});
    // The asm label gives the variable the symbol nuv.token.SIZE, whose dots no standard C
    // identifier can hold, so C code reaches it through the declared name.
    EXPECT_NE(text.find("extern const int __nuv_token_SIZE __asm__(\"nuv.token.SIZE\");"), std::string::npos);
    // The unary plus makes the result an rvalue, so assigning to SIZE or taking its address does
    // not compile. It needs an arithmetic operand, which fits read_token_line's refusal of a
    // struct type.
    EXPECT_NE(text.find("#define SIZE (+__nuv_token_SIZE)"), std::string::npos);
}

}  // namespace
