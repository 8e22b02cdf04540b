// The words of nnc, and -version as nld, xlat386, nview and nnc take it: the
// version line first, then the tool's work; alone, nothing else to do.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "nld/words.h"
#include "nnc/words.h"
#include "nview/words.h"
#include "xlat386/words.h"

namespace {

using args = std::vector<std::string_view>;

TEST(NncWords, ReadsAndRefuses) {
    struct {
        args words;
        bool version;
        std::string input, output, error;
    } const cases[] = {
        {{"x.p", "x.j"}, false, "x.p", "x.j", ""},
        {{"-version", "x.p", "x.j"}, true, "x.p", "x.j", ""},
        // The files are the last two words, whatever they look like.
        {{"-in.p", "-version"}, false, "-in.p", "-version", ""},
        {{}, false, "", "", "no input and output (nnc [-version] <input.p> <output.j>)"},
        {{"x.p"}, false, "", "", "no input and output (nnc [-version] <input.p> <output.j>)"},
        {{"-g", "x.p", "x.j"}, false, "", "", "unknown option -g"},
        {{"extra", "x.p", "x.j"}, false, "", "", "unexpected word extra before the files"},
        {{"x.p", ""}, false, "", "", "a file name is empty"},
    };
    for (const auto& c : cases) {
        nnc::words w = nnc::read_words(c.words);
        SCOPED_TRACE(c.words.size() ? std::string(c.words[0]) : "no words");
        EXPECT_EQ(w.error, c.error);
        EXPECT_FALSE(w.nothing_to_do());
        if (!c.error.empty()) continue;
        EXPECT_EQ(w.version, c.version);
        EXPECT_EQ(w.input, c.input);
        EXPECT_EQ(w.output, c.output);
    }
}

// What each tool makes of a list of words, reduced to what -version changes.
struct outcome {
    bool version, nothing_to_do;
    std::string error;
};

template <class Words>
outcome outcome_of(const Words& w) {
    return {w.version, w.nothing_to_do(), w.error};
}

struct tool {
    std::string_view name;
    outcome (*read)(const args&);
    args work;  // a command line of real work, without -version
};

const tool tools[] = {
    {"nld", [](const args& a) { return outcome_of(nld::read_words(a)); }, {"-lansi", "-o", "x.t", "x.j"}},
    {"xlat386", [](const args& a) { return outcome_of(xlat386::read_words(a)); }, {"-c", "x.t", "x.o"}},
    {"nview", [](const args& a) { return outcome_of(nview::read_words(a)); }, {"-g", "x.j", "x.p"}},
    {"nnc", [](const args& a) { return outcome_of(nnc::read_words(a)); }, {"x.p", "x.j"}},
};

TEST(VersionWord, EveryToolTakesItAmongItsOptions) {
    for (const tool& t : tools) {
        SCOPED_TRACE(std::string(t.name));
        outcome plain = t.read(t.work);
        EXPECT_EQ(plain.error, "");
        EXPECT_FALSE(plain.version);

        // Alone, once or twice: the line and nothing else to do.
        for (const args& alone : {args{"-version"}, args{"-version", "-version"}}) {
            outcome o = t.read(alone);
            EXPECT_EQ(o.error, "");
            EXPECT_TRUE(o.version);
            EXPECT_TRUE(o.nothing_to_do);
        }

        // First among the options: the line, then the work.
        args with = t.work;
        with.insert(with.begin(), "-version");
        outcome o = t.read(with);
        EXPECT_EQ(o.error, "");
        EXPECT_TRUE(o.version);
        EXPECT_FALSE(o.nothing_to_do);

        // No words at all are still refused.
        EXPECT_NE(t.read({}).error, "");
        EXPECT_FALSE(t.read({}).nothing_to_do);
    }
}

// The driver adds -version where the tool's other options go: among them,
// not only first.
TEST(VersionWord, TakenWhereTheDriverPutsIt) {
    EXPECT_TRUE(xlat386::read_words({"-c", "-version", "x.t", "x.o"}).version);
    EXPECT_TRUE(xlat386::read_words({"-version", "-S", "x.t", "x.o", "x.s"}).version);
    EXPECT_TRUE(nview::read_words({"-g", "-version", "x.t", "x.p"}).version);
    nld::words w = nld::read_words({"-version", "-L/lib", "-lansi", "-o", "x.t", "x.j", "tok.j"});
    EXPECT_EQ(w.error, "");
    EXPECT_TRUE(w.version);
    EXPECT_EQ(w.inputs, (std::vector<std::string>{"x.j", "tok.j"}));
    // After nld's output every word is an input, -version too.
    EXPECT_FALSE(nld::read_words({"-o", "x.t", "x.j", "-version"}).version);
}

}  // namespace
