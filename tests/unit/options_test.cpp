// The option matcher, its expansion, and the commands of the action language.
#include <gtest/gtest.h>

#include "support.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driver/list.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "options/check.h"
#include "options/options.h"
#include "settings/flags.h"

namespace {

// Restores one global when the test ends.
template <class T>
struct saved {
    // The reference is to the live global, so whatever it names must outlive this object.
    T& ref;
    T old;
    // Leaves the value as it is and only remembers it, for settings that the test itself or the
    // code under test will change.
    explicit saved(T& r) : ref(r), old(r) {}
    // The old value is copied in the initialiser list, before the body assigns the new one.
    // Because ref aliases the global, reading it after the assignment would save the test's value
    // instead.
    saved(T& r, T now) : ref(r), old(r) { ref = now; }
    ~saved() { ref = old; }
    // A copy would restore the same global a second time, possibly after a later saved object had
    // already put another value there.
    saved(const saved&) = delete;
    saved& operator=(const saved&) = delete;
};

// Copies the item texts so that a list can be compared by value with a braced list of strings. A
// null list, which is how the settings show "empty", gives an empty vector.
std::vector<std::string> items(const list* l) {
    std::vector<std::string> v;
    for (; l; l = l->next) v.emplace_back(l->item);
    return v;
}

// Builds the list in the order written by taking the head that add_item returns each time. With no
// words the result is null, the same as an empty setting.
list* words(std::initializer_list<const char*> ws) {
    list* l = nullptr;
    for (const char* w : ws) l = add_item(l, w);
    return l;
}

using strings = std::vector<std::string>;

// One row of a matcher test. The word is a std::string rather than a pointer because the longest
// ones are built at run time and the row has to own them.
struct match_case {
    const char* pattern;
    const char* action;
    std::string word;
    int status;
    strings commands;  // checked only for MATCH_FOUND
};

// Cases built at run time, for words that are too long to write out.
std::vector<match_case> long_cases() {
    // "?*" captures one component per letter, and these two words sit on either side of the
    // component limit: 98 fit and 99 overflow. The number of commands has its own limit, shown
    // further down: 33 letters with three commands each make 99 and pass, while 50 letters with
    // two each make 100 and overflow.
    std::string letters98(98, 'x'), letters99(99, 'x');
    // One capture of 5000 characters. It is a single component, so only the length of the expanded
    // text is put to the test, not the number of captures.
    std::string long_word = "-o" + std::string(5000, 'p');
    return {
        {"?*", "a", letters98, MATCH_FOUND, strings(98, "a")},
        {"?*", "a", letters99, MATCH_OVERFLOW, {}},
        {"?*", "a|b|c", std::string(33, 'x'), MATCH_FOUND,
         [] {
             // The whole action is repeated for each captured letter, so the commands come out as
             // a, b, c, a, b, c and not as all the a's first.
             strings s;
             for (int i = 0; i < 33; ++i) s.insert(s.end(), {"a", "b", "c"});
             return s;
         }()},
        {"?*", "a|b", std::string(50, 'x'), MATCH_OVERFLOW, {}},
        {"-o+$", "SFN$1", long_word, MATCH_FOUND, {"SFN" + long_word.substr(2)}},
    };
}

// "+" marks a place where a word may stop and wait for more: with "-D+$=$", "-D" is incomplete,
// but "-DFOO" has passed that point and lacks the "=", so it does not match. A repeated part runs
// the action once per piece: "-Wc,-x,,-y" captures c as $1 and then "-x", "" and "-y" in turn as
// $2, giving AQc-x, AQc and AQc-y.
const match_case match_cases[] = {
    // Captures and expansion as the main table uses them.
    {"-D+$=$", "D#define$s$1$s$2$n|AOC$0", "-DFOO=1", MATCH_FOUND, {"D#define FOO 1\n", "AOC-DFOO=1"}},
    {"-D+$=$", "D#define$s$1$s$2$n|AOC$0", "-DFOO", MATCH_NONE, {}},
    {"-D+$=$", "x", "-D", MATCH_INCOMPLETE, {}},
    {"-D+$", "D#define$s$1$s1$n", "-DFOO", MATCH_FOUND, {"D#define FOO 1\n"}},
    {"-W?,+$,+*", "AQ$1$2", "-Wc,-x,-y", MATCH_FOUND, {"AQc-x", "AQc-y"}},
    {"-W?,+$,+*", "AQ$1$2", "-Wc,-x,,-y", MATCH_FOUND, {"AQc-x", "AQc", "AQc-y"}},
    {"-W?,+$,+*", "AQ$1$2", "-Wc,-x,", MATCH_INCOMPLETE, {}},
    {"-W?,+$,+*", "AQ$1$2", "-Wc,", MATCH_INCOMPLETE, {}},
    {"-W?,+$,+*", "AQ$1$2", "-Wc", MATCH_NONE, {}},
    {"-W?:+$", "AQ$1$2", "-Wc", MATCH_NONE, {}},
    {"-W?:+$", "AQ$1$2", "-Wl:-s", MATCH_FOUND, {"AQl-s"}},
    {"-X:+$,+*", "CAP:$1", "-X:a,b", MATCH_FOUND, {"CAP:a", "CAP:b"}},
    {"-O$", "0DG|AOC$0", "-O", MATCH_FOUND, {"0DG", "AOC-O"}},
    {"-v", "1VB", "-vb", MATCH_NONE, {}},
    {"-v", "1VB", "-", MATCH_NONE, {}},
    {"-P?*", "K$1", "-Pjt", MATCH_FOUND, {"Kj", "Kt"}},
    {"-P?*", "K$1", "-P-s", MATCH_FOUND, {"K-", "Ks"}},
    {"-P?*", "K$1", "-P", MATCH_FOUND, {}},
    {"^-$", "I?$0", "x.c", MATCH_FOUND, {"I?x.c"}},
    {"^-$", "I?$0", "-x", MATCH_NONE, {}},
    {"^-$", "I?$0", "", MATCH_NONE, {}},
    {"-F?", "H$1", "-F", MATCH_NONE, {}},
    {"-F?", "H$1", "-Fjk", MATCH_NONE, {}},
    {"", "x", "", MATCH_FOUND, {"x"}},
    {"", "x", "a", MATCH_NONE, {}},
    {"$", "", "anything", MATCH_FOUND, {""}},
    // A separator that ends the word: ignored by "*", continued by "+*".
    {"x$,*", "[$1]", "xa,", MATCH_FOUND, {"[a]"}},
    {"x$,*", "[$1]", "x,a", MATCH_FOUND, {"[]", "[a]"}},
    {"x$,*", "[$1]", "x", MATCH_FOUND, {}},
    {"x$,+*", "[$1]", "xa,", MATCH_INCOMPLETE, {}},
    // Components after the repeated one, and ones never captured.
    {"?$,*", "$1:$2:$3", "pa,b", MATCH_FOUND, {"p:a:b", "p:b:b"}},
    {"?", "<$5>", "q", MATCH_FOUND, {"<>"}},
    // The environment table's forms.
    {"\\+FLAG $", "=$1", "+FLAG -g -O", MATCH_FOUND, {"=-g -O"}},
    {"\\+FLAG $", "=$1", "-FLAG -g", MATCH_NONE, {}},
    {"?NUVC $", "$1Ec$2", "<NUVC /x", MATCH_FOUND, {"<Ec/x"}},
    {"$ $", "X$1", "+KEY", MATCH_NONE, {}},
    // Escapes and bars in the action.
    {"a", "x\\|y|z", "a", MATCH_FOUND, {"x|y", "z"}},
    {"a", "\\$1$s$n", "a", MATCH_FOUND, {"$1 \n"}},
    // Malformed patterns and actions; checks follow the reading order.
    {"a\\", "", "a", MATCH_BAD_PATTERN, {}},
    {"b\\", "", "a", MATCH_NONE, {}},
    {"a^", "", "a", MATCH_BAD_PATTERN, {}},
    {"?*x", "", "abc", MATCH_BAD_PATTERN, {}},
    {"$,*x", "", "abc", MATCH_BAD_PATTERN, {}},
    {"$,+*x", "", "abc", MATCH_BAD_PATTERN, {}},
    {"a", "$", "a", MATCH_BAD_ACTION, {}},
    {"a", "x$q", "a", MATCH_BAD_ACTION, {}},
    {"a", "x\\", "a", MATCH_BAD_ACTION, {}},
};

void check_match(const match_case& c) {
    // Names the row in any failure message. The word is cut to 40 characters because one of the
    // cases is 5002 characters long.
    SCOPED_TRACE(std::string("pattern '") + c.pattern + "' action '" + c.action + "' word '" + c.word.substr(0, 40) +
                 "'");
    match_result r;
    int st = match_option(c.pattern, c.action, c.word.c_str(), &r);
    // A fatal check in a helper returns from the helper only, so the caller's loop still goes on
    // to the remaining rows.
    ASSERT_EQ(st, c.status);
    // The commands are read only after a match; for the other results the status is all there is
    // to compare.
    if (st != MATCH_FOUND) return;
    // Copied into strings so that the comparison is of texts and not of pointers.
    strings got(r.commands, r.commands + r.count);
    EXPECT_EQ(got, c.commands);
}

TEST(MatchOption, PatternsAndExpansion) {
    for (const match_case& c : match_cases) check_match(c);
    // Declared after the first loop so that leak checking stays on for the short words and is
    // suspended only for the long ones. The attribute is needed because the type is an empty
    // struct in builds without the address sanitizer.
    [[maybe_unused]] pool_strings_kept kept;
    for (const match_case& c : long_cases()) check_match(c);
}

// $B, $L and $S read the settings at expansion time; an unknown code is
// reported by the lookup and spoils the action.
TEST(MatchOption, SettingValuesInActions) {
    saved<int> v(verbose, 2);
    saved<const char*> api(api_info, "ANSI");
    saved<list*> sc(std_link_c_libs, words({"-la", "-lb"}));
    // The last two expansions report errors, which may alter the exit status; this puts it back
    // for later tests.
    saved<int> status(exit_status);
    match_result r;
    // Only "$" starts a substitution here. The leading "@SAI" is copied as plain text, "$SAI"
    // becomes ANSI, and the "@" signs stay, since turning them into spaces is left to
    // interpret_cmd.
    ASSERT_EQ(match_option(">INFO $", "@SAI$SAI@plus@$1", ">INFO abc", &r), MATCH_FOUND);
    EXPECT_STREQ(r.commands[0], "@SAIANSI@plus@abc");
    // A null string setting expands to nothing. The result below reads as 2 for $BVB, then "-la
    // -lb " with a space after each item including the last, then nothing for $SFN between the
    // slash and the full stop.
    saved<const char*> fn(final_name, nullptr);
    ASSERT_EQ(match_option("a", "$BVB/$LSc/$SFN.", "a", &r), MATCH_FOUND);
    EXPECT_STREQ(r.commands[0], "2/-la -lb /.");

    testing::internal::CaptureStderr();
    EXPECT_EQ(match_option("a", "x$BZZ", "a", &r), MATCH_BAD_ACTION);
    // "$B" without a code after it is refused just like an unknown code.
    EXPECT_EQ(match_option("a", "x$B", "a", &r), MATCH_BAD_ACTION);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Unknown boolean identifier, ZZ."), std::string::npos) << err;
}

// A new fixture is built for each test, so each starts from the values below and the globals are
// restored when it is destroyed. Locals of type saved inside a test body go first, before these
// members.
struct process_fixture : testing::Test {
    saved<int> status{exit_status, 0};
    // Warnings are switched on because many of the tests look for their text.
    saved<int> warn{warnings, 1};
    saved<const char*> fn{final_name, nullptr};
    saved<const char*> xs{xx_string, nullptr};
    saved<int> xb{xx_bool, 0};
    // Must start at 0: debugging output carries the same "Option interpreter: " prefix that the
    // tests use to recognise errors.
    saved<int> db{debug_options, 0};
    saved<int> diag{flag_diag, 0};
    saved<int> verb{verbose, 0};
    saved<list*> link{opt_link, nullptr};
    saved<list*> cc{opt_cc, nullptr};
    saved<list*> prod{opt_produce, nullptr};
    saved<list*> pre{opt_preproc, nullptr};
    saved<list*> incl{usr_prod_incldirs, nullptr};
    saved<list*> unknown{opt_unknown, nullptr};
    saved<list*> xl{xx_list, nullptr};

    // Runs the words through a table and returns what was written to standard error. Settings are
    // not reset between calls, so a second run in one test adds to the first. The test framework
    // allows one capture of standard error at a time, so don't call this while another is open.
    static std::string run(std::initializer_list<const char*> ws, const optmap* table = main_optmap) {
        testing::internal::CaptureStderr();
        process_options(words(ws), table);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(process_fixture, IncompleteOptionsJoinTheNextWord) {
    EXPECT_EQ(run({"-o", "out"}), "");
    EXPECT_STREQ(final_name, "out");
    // Two joins in one call: "-Wl,-x," takes "-y" to become "-Wl,-x,-y", and "-Wl," takes "-z" to
    // become "-Wl,-z".
    EXPECT_EQ(run({"-Wl,-x,", "-y", "-Wl,", "-z"}), "");
    EXPECT_EQ(items(opt_link), (strings{"-x", "-y", "-z"}));
    EXPECT_EQ(exit_status, 0);
}

TEST_F(process_fixture, IncompleteLastWordIsDropped) {
    // The final "-o" has no next word to join, so the value set by "-ofirst" has to survive.
    // Dropping it is a warning and leaves the exit status at 0.
    std::string err = run({"-ofirst", "-o"});
    EXPECT_NE(err.find("Warning: Option -o is incomplete."), std::string::npos) << err;
    EXPECT_STREQ(final_name, "first");
    EXPECT_EQ(exit_status, 0);
}

TEST_F(process_fixture, UnknownOptionsAreCollected) {
    // The empty word must leave no entry among the unknown options.
    std::string err = run({"-qq", ""});
    EXPECT_NE(err.find("Warning: Unknown option, -qq."), std::string::npos) << err;
    EXPECT_EQ(items(opt_unknown), (strings{"-qq"}));
}

// The producer's options are rewritten at the end of every call with another
// table; only -E and -dump options come back into opt_produce.
TEST_F(process_fixture, ProducerOptionsAreRewritten) {
    // The -Wc and -Wp pieces are first collected in separate lists and then sorted by kind: both
    // -I options end up in usr_prod_incldirs, -Ekeep and -dumpx both in opt_produce, and -zap only
    // in a warning.
    std::string err = run({"-Wc,-Iinc,-Ekeep,-zap", "-Wp,-Ipre,-dumpx"});
    EXPECT_EQ(items(usr_prod_incldirs), (strings{"-Iinc", "-Ipre"}));
    EXPECT_EQ(items(opt_produce), (strings{"-Ekeep", "-dumpx"}));
    EXPECT_EQ(opt_preproc, nullptr);
    EXPECT_NE(err.find("Warning: Unknown producer option, -zap."), std::string::npos) << err;

    // With the producer table itself nothing is rewritten afterwards.
    opt_produce = nullptr;
    // Planted so that a rewrite would show: it would empty this list and move the -I option out of
    // it.
    opt_preproc = words({"-Iagain"});
    run({"-Enew"}, producer_optmap);
    EXPECT_EQ(items(opt_produce), (strings{"-Enew"}));
    EXPECT_EQ(items(opt_preproc), (strings{"-Iagain"}));
    // Even with no words, a call with any other table does the rewrite, which now picks up
    // "-Iagain" and appends it to the directories found earlier.
    run({}, environ_optmap);
    EXPECT_EQ(opt_preproc, nullptr);
    EXPECT_EQ(items(usr_prod_incldirs), (strings{"-Iinc", "-Ipre", "-Iagain"}));
}

// A faulty row is reported and the next rows are still tried; values named
// in an action are read before any of the match's commands runs.
TEST_F(process_fixture, FaultyRowsAndExpansionOrder) {
    // "t" goes through the bad pattern and the bad action before reaching the third row. "v"
    // matches no row; the first pattern already fails on its letter, before its stray backslash is
    // reached.
    const optmap table[] = {
        {"t\\", "", nullptr}, {"t", "$q", nullptr},        {"t", "1XX|SXX$BXX", nullptr},
        {"u", "", nullptr},   {nullptr, nullptr, nullptr},
    };
    std::string err = run({"t", "v"}, table);
    EXPECT_NE(err.find("Option interpreter: Illegal input t\\."), std::string::npos) << err;
    EXPECT_NE(err.find("Option interpreter: Illegal option $q."), std::string::npos) << err;
    EXPECT_NE(err.find("Option interpreter: Can't interpret v."), std::string::npos) << err;
    // $BXX was expanded while xx_bool was still 0, so the second command was already "SXX0" when
    // "1XX" set the flag. Expanding each command just before running it would give "1" in
    // xx_string.
    EXPECT_EQ(xx_bool, 1);
    EXPECT_STREQ(xx_string, "0");
    EXPECT_EQ(exit_status, 1);
}

TEST_F(process_fixture, TooManyComponents) {
    const optmap table[] = {{"?*", "", nullptr}, {"$", "1XX", nullptr}, {nullptr, nullptr, nullptr}};
    // The shortest word that overflows "?*". The row is reported and passed over, and the "$" row
    // then matches the same word and sets xx_bool.
    std::string word(99, 'c');
    std::string err = run({word.c_str()}, table);
    EXPECT_NE(err.find("Too many components, " + word + "."), std::string::npos) << err;
    EXPECT_EQ(xx_bool, 1);
}

struct command_case {
    const char* command;
    const char* message;  // expected on standard error, "" for nothing
};

TEST_F(process_fixture, CommandErrors) {
    // "AEI" fails although "AQI" is accepted elsewhere in these tests: the stages allowed depend
    // on the letter before them. A leading "@" turns the later ones into spaces, and "100%s" must
    // be printed as it stands, never used as a format.
    const command_case cases[] = {
        {"AZZx", "Option interpreter: Unknown list identifier, ZZ."},
        {"AEz", "Option interpreter: Unknown compilation stage, z."},
        {"AEI", "Option interpreter: Unknown compilation stage, I."},
        {"AQz", "Option interpreter: Unknown compilation stage, z."},
        {"SNx", "Option interpreter: Unknown output file specifier, x."},
        {"SNe", "Option interpreter: Unknown output file specifier, e."},
        {"SZZ", "Option interpreter: Unknown string identifier, ZZ."},
        {"1ZZ", "Option interpreter: Unknown boolean identifier, ZZ."},
        {"1", "Option interpreter: Unknown boolean identifier, ."},
        {"CZZ", "Option interpreter: Unknown procedure identifier, ZZ."},
        {"G", "Option interpreter: Syntax error, G."},
        {"x", "Option interpreter: Syntax error, x."},
        {"VQXX", "Option interpreter: Syntax error, VQXX."},
        {"V", "Option interpreter: Syntax error, V."},
        {"@Xhello@world", "Warning: hello world."},
        {"X100%s", "Warning: 100%s."},
        {"", ""},
        {"@", ""},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.command);
        testing::internal::CaptureStderr();
        interpret_cmd(c.command);
        std::string err = testing::internal::GetCapturedStderr();
        // Needs an exact comparison, because searching for an empty string succeeds in any text.
        if (!*c.message)
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(process_fixture, SettingCommands) {
    saved<int> pp(make_pretty, 0);
    saved<list*> ec(exec_produce, words({"/nuvc"}));
    saved<list*> sc(std_link_c_libs, words({"-lc"}));
    saved<list*> arch(opt_archive, nullptr);
    interpret_cmd("1VB");
    EXPECT_EQ(verbose, 1);
    interpret_cmd("2PP");
    // The digit is the value stored, so a flag can hold more than 0 and 1.
    EXPECT_EQ(make_pretty, 2);
    interpret_cmd("0VB");
    EXPECT_EQ(verbose, 0);
    // List commands split their text at white space, so this adds two items. The next one shows
    // that a leading tab is skipped too.
    interpret_cmd("AOC-DX=1 -DY");
    interpret_cmd(">OC\t-DZ");
    EXPECT_EQ(items(opt_cc), (strings{"-DX=1", "-DY", "-DZ"}));
    // "<" and "B" both insert at the front, which is why -p, added last, comes first.
    interpret_cmd("<Ec-q");
    interpret_cmd("BEc-p");
    EXPECT_EQ(items(exec_produce), (strings{"-p", "-q", "/nuvc"}));
    // "+" discards the old items and puts the new text in their place.
    interpret_cmd("+Ec/opt/nuvc");
    EXPECT_EQ(items(exec_produce), (strings{"/opt/nuvc"}));
    // With no text after the code, "L" empties the list.
    interpret_cmd("LSc");
    EXPECT_EQ(std_link_c_libs, nullptr);
    interpret_cmd("AQIx");  // Q is the twin of O
    EXPECT_EQ(items(opt_archive), (strings{"x"}));
    // With no text, "S" stores an empty string and not null.
    interpret_cmd("SXX");
    EXPECT_STREQ(xx_string, "");
    // A string setting takes its text whole, blanks included, unlike the list commands.
    interpret_cmd("SFNa b");
    EXPECT_STREQ(final_name, "a b");
}

TEST_F(process_fixture, EqualsRunsTheMainTable) {
    saved<int> tc(taciturn, 0);
    // The text is split at blanks and each word is matched as if it had been given on the command
    // line, so "-O" reaches opt_cc.
    interpret_cmd("=-g -O  -vb");
    EXPECT_EQ(flag_diag, 0);
    EXPECT_EQ(taciturn, 1);
    EXPECT_EQ(items(opt_cc), (strings{"-O"}));
    // ... and settles the producer options it collected.
    interpret_cmd("=-Wc,-Idir");
    EXPECT_EQ(opt_produce, nullptr);
    EXPECT_EQ(items(usr_prod_incldirs), (strings{"-Idir"}));
}

TEST_F(process_fixture, DirectCommandsAndDebugging) {
    // After "--" come commands for the interpreter itself, separated by commas, with no table
    // action in between.
    std::string err = run({"--1DB,@Xa@b"});
    // Reporting starts with the command after the one that switches it on.
    EXPECT_EQ(err.find("Interpreting '1DB'"), std::string::npos) << err;
    // The command is shown as written, before its "@" signs become spaces.
    EXPECT_NE(err.find("Option interpreter: Interpreting '@Xa@b'."), std::string::npos) << err;
    EXPECT_NE(err.find("Warning: a b."), std::string::npos) << err;
    // Both commands work and a warning alone leaves the status at 0; it is the debugging report
    // that raises it to 1.
    EXPECT_EQ(exit_status, 1);
}

// "K-" makes the next "K" mean do not keep, however many other commands come
// between; every "K" with a letter goes back to keeping.
TEST_F(process_fixture, KeepCommands) {
    // Copied by hand because saved cannot hold an array: an array member can't be initialised from
    // another array.
    unsigned char keeps_old[table_size], aux_old[table_size];
    std::copy(keeps, keeps + table_size, keeps_old);
    std::copy(keeps_aux, keeps_aux + table_size, aux_old);
    saved<int> ko(keep_ofiles);
    // Gives Kj, Kt, K- and Ks. In keeps_aux 1 stands for keep and 2 for do not keep, so only the
    // last one is 2.
    run({"-Pjt", "-P-s"});
    EXPECT_EQ(keeps_aux[INDEP_CAPSULE], 1);
    EXPECT_EQ(keeps_aux[DEP_CAPSULE], 1);
    EXPECT_EQ(keeps_aux[AS_SOURCE], 2);
    interpret_cmd("K-");
    interpret_cmd("1XX");
    // Uses up the pending "K-", which "1XX" left in force; the same command again therefore goes
    // back to 1.
    interpret_cmd("Kj");
    EXPECT_EQ(keeps_aux[INDEP_CAPSULE], 2);
    interpret_cmd("Kj");
    EXPECT_EQ(keeps_aux[INDEP_CAPSULE], 1);
    // Reached even when a check above fails, since EXPECT carries on. An ASSERT in this test would
    // return first and leave the arrays changed for later tests.
    std::copy(keeps_old, keeps_old + table_size, keeps);
    std::copy(aux_old, aux_old + table_size, keeps_aux);
}

struct print_case {
    const char* command;
    const char* output;
};

TEST_F(process_fixture, PrintingCommands) {
    saved<int> v(verbose, 1);
    saved<list*> sc(std_link_c_libs, words({"-lc", "-lm"}));
    saved<const char*> td(temporary_dir, "/tmp/x");
    // The "V" forms print the code and the value, the "?" forms a label and a quoted value. A null
    // string shows as "(null)" in the first but as empty quotes in the second, and an empty list
    // leaves nothing after the "=".
    const print_case cases[] = {
        {"VBVB", "VB = 1\n"},        {"VSXX", "XX = (null)\n"},
        {"VSTD", "TD = /tmp/x\n"},   {"VLSc", "Sc = -lc -lm\n"},
        {"VLXX", "XX =\n"},          {"?Sclabel", "label=\"-lc -lm\"\n"},
        {"?XX", "=\"\"\n"},          {"?:TDTEMP", "TEMP=\"/tmp/x\"\n"},
        {"?:FNname", "name=\"\"\n"}, {"VBZZ", ""},
    };
    for (const print_case& c : cases) {
        SCOPED_TRACE(c.command);
        testing::internal::CaptureStdout();
        // Captured only to keep it off the terminal: "VBZZ" complains there, and the point of that
        // row is that standard output stays empty.
        testing::internal::CaptureStderr();
        interpret_cmd(c.command);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
}

TEST_F(process_fixture, SpecialOption) {
    // Each flag starts at the opposite of what the options will set, so every change is visible.
    saved<int> tn(allow_notation, 1), pl(allow_pl_nuv, 0), cs(allow_specs, 0);
    // "-special" alone is incomplete and joins "no_nnc". The "no_" prefix clears the flag; a name
    // without it sets the flag.
    run({"-special", "no_nnc", "-specialpl_nuv", "-specialc_spec"});
    EXPECT_EQ(allow_notation, 0);
    EXPECT_EQ(allow_pl_nuv, 1);
    EXPECT_EQ(allow_specs, 1);
    // The warning gives the name without its "no_", and a known name with extra text, as in
    // "nnc_x", is unknown: the whole name has to match.
    std::string err = run({"-specialno_foo", "-specialnnc_x"});
    EXPECT_NE(err.find("Warning: Unknown special option, foo."), std::string::npos) << err;
    EXPECT_NE(err.find("Warning: Unknown special option, nnc_x."), std::string::npos) << err;
    EXPECT_EQ(allow_notation, 0);
    // Without a value set first: an unknown, empty word.
    xx_string = nullptr;
    err = run({"--CSP"});
    EXPECT_NE(err.find("Warning: Unknown special option, ."), std::string::npos) << err;
}

// The build refuses a table whose actions the interpreter would refuse:
// each action below is checked as the build checks it, then expanded and
// run, and the check must have foreseen whether the run reports an error.
TEST_F(process_fixture, ActionCheckForeseesTheInterpretersErrors) {
    saved<int> pp(make_pretty, 0);
    // Gives the actions that use PN a fixed, non-null string to work with.
    saved<const char*> prog(progname, "wyc");
    // The rows run in order on the same settings, so an action may see what earlier ones left.
    // "a\|1ZZ" is one command because its bar is escaped, while "1VB|1ZZ" is two, and the second
    // is enough to make the action bad.
    const char* const actions[] = {
        "1VB", "2PP|0VB", "1ZZ",     "1",     "1V",    "AOCx",      "AQcx",          "AQzx",
        "AEz", "AZZx",    "BXXw",    "LXX",   "?XX",   "?:PNlabel", "?:ZZlabel",     "SXXv",
        "SZZ", "SNx",     "V",       "VBVB",  "VLXX",  "VSXX",      "VQXX",          "CZZ",
        "CSP", "CQS:PN",  "CQS:ZZ",  "CQS",   "G",     "x",         "@Xhello@world", "",
        "@",   "X100%s",  "X$BVB",   "X$SZZ", "X$LXX", "X$BV",      "x$q",           "x\\",
        "$",   "a\\|1ZZ", "1VB|1ZZ", "@S@AI", "@SXX@",
    };
    for (const char* action : actions) {
        SCOPED_TRACE(action);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        match_result r;
        bool refused = match_option("a", action, "a", &r) != MATCH_FOUND;
        // Skipped after a failed match, when there are no commands to run.
        for (int i = 0; !refused && i < r.count; ++i) interpret_cmd(r.commands[i]);
        std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        // The prefix separates errors from plain warnings, so "X100%s" counts as accepted although
        // it writes to standard error.
        refused = refused || err.find("Option interpreter: ") != std::string::npos;
        EXPECT_EQ(action_known(action), !refused) << err;
    }
}

// Text taken from the matched word can only be checked once there is a word.
TEST(ActionCheck, LeavesTheWordsTextAlone) {
    // Literal parts are still checked around the captures: "$1Ec$2" passes because Ec is a known
    // code, "$1Zz$2" fails because Zz is not, and "AOc$0|1ZZ" fails on its second command alone.
    struct {
        const char* action;
        bool known;
    } const cases[] = {
        {"AQ$1$2", true}, {"SN$1$2", true},         {"=$1", true},        {"$1", true},       {"$1Ec$2", true},
        {"$1CO", true},   {"$1Zz$2", false},        {"I$SIT$0", true},    {"I$SZZ$0", false}, {"CQS:$1", true},
        {"CQS$1", false}, {"1ON|Io$0|AUL$0", true}, {"AOc$0|1ZZ", false},
    };
    for (const auto& c : cases) EXPECT_EQ(action_known(c.action), c.known) << c.action;

    constexpr optmap table[] = {
        {"-a", "1VB", nullptr}, {"-b", nullptr, nullptr}, {"-c", "1ZZ", nullptr}, {nullptr, nullptr, nullptr}};
    // Rows count from 0. The one with a null action is passed over but still counted, so the bad
    // row is number 2.
    EXPECT_EQ(first_unknown_action(table), 2);
}

// The codes the build checks against are those the lookups find.
TEST_F(process_fixture, EveryRegistryCodeIsFound) {
    testing::internal::CaptureStderr();
    for (const known_code& k : known_codes) {
        // Entries with an empty code have nothing to look up.
        if (k.code.empty()) continue;
        // The lookups take a C string, so the code is copied to get one that is terminated.
        std::string code(k.code);
        SCOPED_TRACE(code);
        // There is no default: a new kind needs its own case here, or its codes would pass without
        // being looked up.
        switch (k.kind) {
        case code_kind::flag: EXPECT_NE(lookup_bool(code.c_str()), nullptr); break;
        case code_kind::list: EXPECT_NE(lookup_list(code.c_str()), nullptr); break;
        case code_kind::string: EXPECT_NE(lookup_string(code.c_str()), nullptr); break;
        case code_kind::proc: EXPECT_NE(lookup_proc(code.c_str()), nullptr); break;
        }
    }
    // The lookups report an unknown code themselves, so silence confirms that each one was found.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
