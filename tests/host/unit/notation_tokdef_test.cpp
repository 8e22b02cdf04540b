// The token-definition forms nnc reads: what the driver writes, the integers
// a value may spell, and every way a hand-made file can go wrong, each said
// at its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "nnc/tokdef.h"

namespace {

// The file as the driver writes it for -TFOO=42 -TBAR -TNEG=-7.
constexpr std::string_view driver_text = "( make_tokdec ~char variety )\n"
                                         "( make_tokdec ~signed_int variety )\n"
                                         "\n"
                                         "( make_tokdef FOO exp\n"
                                         "  ( make_int ~signed_int 42 ) )\n"
                                         "\n"
                                         "( make_tokdef BAR exp\n"
                                         "  ( make_int ~signed_int 1 ) )\n"
                                         "\n"
                                         "( make_tokdef NEG exp\n"
                                         "  ( make_int ~signed_int -7 ) )\n"
                                         "\n";

constexpr std::string_view header = "( make_tokdec ~char variety )\n( make_tokdec ~signed_int variety )\n\n";

std::string definition(std::string_view name, std::string_view value, std::string_view variety = "~signed_int") {
    return "( make_tokdef " + std::string(name) + " exp\n  ( make_int " + std::string(variety) + " " +
           std::string(value) + " ) )\n\n";
}

// "line:column" of an offset, as nnc reports it.
std::string place(std::string_view text, std::size_t at) {
    std::string_view before = text.substr(0, at);
    std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    // Two cases have no earlier newline to subtract: the first line, where the search finds none,
    // and offset 0, where a newline standing at 0 would be found and give column 0. Both count
    // from the start of the text.
    std::size_t column = start == std::string_view::npos || at == 0 ? at + 1 : at - start;
    return std::to_string(line) + ":" + std::to_string(column);
}

TEST(TokenForms, ReadsWhatTheDriverWrites) {
    nnc::token_forms f = nnc::read_token_forms(driver_text);
    EXPECT_TRUE(f.problems.empty());
    // The loop below indexes up to 2. ASSERT ends the test if the count is wrong, where EXPECT
    // would go on and could read past the end.
    ASSERT_EQ(f.definitions.size(), 3u);
    struct {
        std::string_view name;
        std::int64_t value;
    } const expected[] = {{"FOO", 42}, {"BAR", 1}, {"NEG", -7}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.definitions[i].name, expected[i].name);
        EXPECT_EQ(f.definitions[i].value, expected[i].value);
        EXPECT_EQ(f.definitions[i].type->name, "~signed_int");
        EXPECT_EQ(f.definitions[i].type->bits, 32u);
    }
    // The header alone, as for a run whose tokens were all read back from
    // an archive: nothing defined, nothing wrong.
    nnc::token_forms none = nnc::read_token_forms(header);
    EXPECT_TRUE(none.problems.empty());
    EXPECT_TRUE(none.definitions.empty());
}

// Leading spaces, tabs and newlines are passed over and the character after them decides.
// "(make_tokdef", unclosed and with no space after its parenthesis, is still token text, so the
// answer does not depend on the form being readable. An empty text or one of blanks alone is not
// token text.
TEST(TokenForms, ToldApartFromIrByTheFirstCharacter) {
    struct {
        std::string_view text;
        bool tokens;
    } const cases[] = {
        {driver_text, true},
        {"\n\t  (make_tokdef", true},
        {"; ModuleID = 'x.c'\nsource_filename = \"x.c\"\n", false},
        {"define i32 @main() {\n  ret i32 0\n}\n", false},
        {"", false},
        {"   \n", false},
    };
    for (const auto& c : cases) EXPECT_EQ(nnc::is_token_text(c.text), c.tokens) << c.text;
}

// The prefix after the sign picks the base: -0x10 is -16, 010 is octal 8, and 08 fails because 8
// is no octal digit. The long row of nines does not fit 64 bits either, and must still be reported
// as out of range, not as something other than a number.
TEST(TokenForms, IntegersAsCSpellsThem) {
    // Both varieties are taken by index, so the ASSERTs on their names stop the test if the
    // table's order changes, before the ranges are tried against the wrong variety.
    const nnc::variety& int32 = nnc::varieties[1];
    const nnc::variety& int8 = nnc::varieties[0];
    ASSERT_EQ(int32.name, "~signed_int");
    ASSERT_EQ(int8.name, "~char");
    struct {
        std::string_view word;
        const nnc::variety& type;
        std::int64_t value;
        std::string_view error;
    } const cases[] = {
        {"42", int32, 42, ""},
        {"0", int32, 0, ""},
        {"+5", int32, 5, ""},
        {"-0x10", int32, -16, ""},
        {"0XfF", int32, 255, ""},
        {"010", int32, 8, ""},
        {"2147483647", int32, 2147483647, ""},
        {"-2147483648", int32, -2147483648LL, ""},
        {"2147483648", int32, 0, "is out of range for ~signed_int (-2147483648 to 2147483647)"},
        {"-2147483649", int32, 0, "is out of range for ~signed_int (-2147483648 to 2147483647)"},
        {"99999999999999999999999", int32, 0, "is out of range for ~signed_int (-2147483648 to 2147483647)"},
        {"127", int8, 127, ""},
        {"-128", int8, -128, ""},
        {"128", int8, 0, "is out of range for ~char (-128 to 127)"},
        {"abc", int32, 0, "is not a number"},
        {"", int32, 0, "is not a number"},
        {"-", int32, 0, "is not a number"},
        {"08", int32, 0, "is not a number"},
        {"0x", int32, 0, "is not a number"},
        {"1u", int32, 0, "is not a number"},
        {"--1", int32, 0, "is not a number"},
        {"1.5", int32, 0, "is not a number"},
        {"1 2", int32, 0, "is not a number"},
    };
    for (const auto& c : cases) {
        nnc::parsed_integer p = nnc::parse_integer(c.word, c.type);
        EXPECT_EQ(p.error, c.error) << c.word;
        // Where an error is expected, the 0 in the value column just fills the row: the value that
        // comes with an error is not compared.
        if (c.error.empty()) {
            EXPECT_EQ(p.value, c.value) << c.word;
        }
    }
}

// Each case: the text, the word of it where the first problem stands (its
// first occurrence after the header), and the message.
TEST(TokenForms, EachProblemSaidAtItsPlace) {
    struct {
        std::string text;
        // Must not match earlier in the searched part than the place meant. The last case gives
        // ")" with its newline, because a bare ")" would first match the one that closes make_int.
        std::string_view where;
        std::string_view message;
    } const cases[] = {
        {std::string(header) + definition("FOO", "abc"), "abc", "token FOO: the value 'abc' is not a number"},
        {std::string(header) + definition("FOO", "1 2"), "1 2", "token FOO: the value '1 2' is not a number"},
        {std::string(header) + definition("FOO", "(1) + f(2)"), "(1)",
         "token FOO: the value '(1) + f(2)' is not a number"},
        {std::string(header) + definition("FOO", ""), ") )", "token FOO has no value"},
        {std::string(header) + definition("FOO", "1", "~long"), "~long",
         "'~long' is not declared as a variety (make_tokdec ~long variety)"},
        // A variety used before it is declared.
        {definition("FOO", "1"), "~signed_int",
         "'~signed_int' is not declared as a variety (make_tokdec ~signed_int variety)"},
        {std::string(header) + "( make_tokdef FOO shape\n  ( make_int ~signed_int 1 ) )\n", "shape",
         "token FOO: nnc defines only exp tokens, not 'shape'"},
        {std::string(header) + "( make_tokdef FOO exp\n  ( make_float ~signed_int 1 ) )\n", "make_float",
         "token FOO: nnc defines tokens only by make_int, not 'make_float'"},
        {std::string(header) + "( make_tokdef FOO exp 42 )\n", "42",
         "expected the value of token FOO, ( make_int <variety> <integer> ), found '42'"},
        {std::string(header) + "( make_tokdef )\n", ")", "expected the name of the token defined, found ')'"},
        {std::string(header) + "( make_token FOO )\n", "make_token",
         "unknown form 'make_token' (nnc reads make_tokdec and make_tokdef)"},
        {std::string(header) + "make_tokdef FOO\n", "make_tokdef", "expected '(' to begin a form, found 'make_tokdef'"},
        {"( make_tokdec ~char sort )\n", "sort", "unknown sort 'sort' (nnc knows variety and exp)"},
        {"( make_tokdec ~wide_char variety )\n", "~wide_char", "nnc knows no variety '~wide_char'"},
        {"( make_tokdec ~char variety )\n( make_tokdec ~char exp )\n", "exp",
         "token ~char declared again, as exp after variety"},
        {"( make_tokdec ~char variety ~more )\n", "~more", "expected ')' to close make_tokdec, found '~more'"},
        {std::string(header) + "( make_tokdef FOO exp\n  ( make_int ~signed_int 1 ) ) )\n", ")\n",
         "expected '(' to begin a form, found ')'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        nnc::token_forms f = nnc::read_token_forms(c.text);
        ASSERT_FALSE(f.problems.empty());
        // The first problem alone is compared, since reading can go on after an error and report
        // more. The ASSERT before it keeps front() from being called on an empty list.
        const nnc::problem& p = f.problems.front();
        EXPECT_FALSE(p.warning);
        EXPECT_EQ(p.message, c.message);
        // The header itself holds words that cases look for, such as ")" and "~signed_int", so the
        // search starts behind it. For "( make_tokdef )" that finds 4:15, where a search from 0
        // would stop at 1:29. Texts that do not begin with the header are searched from their
        // start.
        std::size_t from = c.text.rfind(header) == 0 ? header.size() : 0;
        EXPECT_EQ(place(c.text, p.at), place(c.text, c.text.find(c.where, from)));
    }
}

TEST(TokenForms, AnUnclosedFormIsNamedWhereItBegins) {
    std::string text =
        std::string(header) + definition("FOO", "1") + "( make_tokdef BAR exp\n  ( make_int ~signed_int 2 )\n";
    nnc::token_forms f = nnc::read_token_forms(text);
    ASSERT_EQ(f.problems.size(), 1u);
    EXPECT_EQ(f.problems[0].at, text.size());
    EXPECT_EQ(f.problems[0].message,
              "expected ')' to close make_tokdef, found the end of the text (the form begun at line 7 is not closed)");
}

// A bad value costs its own definition and nothing after it: A and C leave no entry, and B between
// them is read. The message quotes the whole word 0x1g, though its first three characters would
// make a number.
TEST(TokenForms, EveryBadValueIsSaidAndTheGoodOnesStillRead) {
    std::string text = std::string(header) + definition("A", "x") + definition("B", "2") + definition("C", "0x1g");
    nnc::token_forms f = nnc::read_token_forms(text);
    ASSERT_EQ(f.problems.size(), 2u);
    EXPECT_EQ(f.problems[0].message, "token A: the value 'x' is not a number");
    EXPECT_EQ(f.problems[1].message, "token C: the value '0x1g' is not a number");
    ASSERT_EQ(f.definitions.size(), 1u);
    EXPECT_EQ(f.definitions[0].name, "B");
}

TEST(TokenForms, ALaterDefinitionCounts) {
    // As with -D given twice: the later value, with a warning where it differs.
    std::string text = std::string(header) + definition("FOO", "1") + definition("BAR", "5") + definition("FOO", "2") +
                       definition("BAR", "5");
    nnc::token_forms f = nnc::read_token_forms(text);
    ASSERT_EQ(f.problems.size(), 1u);
    EXPECT_TRUE(f.problems[0].warning);
    EXPECT_EQ(f.problems[0].message, "token FOO defined again (first at line 4); this definition counts");
    EXPECT_EQ(place(text, f.problems[0].at), "10:15");
    // Four forms but two names: a repeated name replaces the earlier value and adds no second
    // entry.
    ASSERT_EQ(f.definitions.size(), 2u);
    EXPECT_EQ(f.definitions[0].name, "FOO");
    EXPECT_EQ(f.definitions[0].value, 2);
    EXPECT_EQ(f.definitions[1].name, "BAR");
    EXPECT_EQ(f.definitions[1].value, 5);
}

}  // namespace
