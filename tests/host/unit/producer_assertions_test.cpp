// Assertions applied to the text of the files the producer reads.
#include <gtest/gtest.h>

#include <string>

#include "nuvc/assertions.h"

namespace {

// Runs of blanks as one: what is left of a text once its lines have kept
// their lengths.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// Applies the assertions and checks that no line changed its length.
std::string applied(std::string text, nuvc::assertions& state) {
    std::string before = text;
    nuvc::apply_assertions(text, state);
    EXPECT_EQ(text.size(), before.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '\n') != (before[i] == '\n')) ADD_FAILURE() << "a line moved in: " << before;
    return squeezed(text);
}

TEST(ProducerAssertions, NothingHappensBeforeTheDirectiveIsAccepted) {
    nuvc::assertions state;
    std::string text = "#assert machine(x86)\n#if #machine(x86)\n#endif\n";
    EXPECT_FALSE(nuvc::apply_assertions(text, state));
    EXPECT_TRUE(state.facts.empty());
}

TEST(ProducerAssertions, FactsAreStatedTestedAndTakenBack) {
    nuvc::assertions state;
    EXPECT_EQ(applied("#line 1 \"wyc_startup.h\"\n#pragma accept directive assert\n"
                      "#assert machine( x86 )\n  #  assert cpu(i386)\n#assert cpu(i686)\n",
                      state),
              "#line 1 \"wyc_startup.h\"\n#pragma accept directive assert\n \n \n \n");
    EXPECT_EQ(applied("#if #machine(x86) && !#machine (sparc)\n"
                      "# elif #cpu||#system\n"
                      "x = a#b;\n"
                      "#unassert cpu(i386)\n#if #cpu(i386) + #cpu(i686)\n"
                      "#unassert cpu\n#if #cpu\n",
                      state),
              "#if 1 && !0 \n"
              "# elif 1 ||0 \n"
              "x = a#b;\n"
              " \n#if 0 + 1 \n"
              " \n#if 0 \n");
    ASSERT_EQ(state.facts.size(), 1u);
    EXPECT_EQ(state.facts[0].predicate, "machine");
    EXPECT_EQ(state.facts[0].answer, "x86");
}

}  // namespace
