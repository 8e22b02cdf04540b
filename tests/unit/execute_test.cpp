// The command vector and execute: child processes, built-ins, failures,
// removal of a failed command's outputs, tidying and signals.
#include <gtest/gtest.h>

#include "support.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "driver/list.h"
#include "driver/main.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"
#include "tools/execute.h"

namespace {

// Builds one record with the given fields; name and base share one string. Passing another record
// as next nests the calls into a list, outermost first: record(a, record(b)) stands for a, then b.
filename* record(const std::string& name, int type, int storage, filename* next = nullptr) {
    filename* f = new_filename();
    f->name = string_copy(name.c_str());
    f->base = f->name;
    f->type = type;
    f->storage = storage;
    f->next = next;
    return f;
}

// The position in this array is also the slot in old_actions_ where the previous action is kept;
// SIGCHLD takes slot 4 after these.
constexpr int caught[] = {SIGINT, SIGSEGV, SIGTERM, SIGFPE};

// Keeps the first signal until somebody clears caught_signal, so a later one cannot hide it. It
// does nothing but set a variable, since little else is allowed inside a signal handler.
void note_signal(int sig) {
    if (!caught_signal) caught_signal = sig;
}
// The empty body has a purpose: SIGCHLD is ignored by default and then does not wake a process
// that waits for signals, whereas a handler of any kind does.
void child_ended(int) {}

// The signal state that the run sets up at start (a catcher that only notes
// the signal, the caught signals and SIGCHLD open), and every setting that
// execute reads, restored afterwards.
class Execute : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown restores these by index, from dry_run at 0 to last_return at 7, so a setting
        // added here has to be added there in the same position.
        settings_ = {dry_run, verbose, taciturn, show_errors, tidy_up, flag_keep_err, exit_status, last_return};
        saved_exec_error_ = exec_error;
        saved_environment_ = environment;
        saved_inputs_ = input_files;
        saved_wait_ = wait_mask;
        saved_spawn_ = spawn_mask;
        dry_run = verbose = taciturn = show_errors = tidy_up = flag_keep_err = 0;
        exit_status = 0;
        exec_error = false;
        input_files = nullptr;

        struct sigaction sa {};
        sigemptyset(&sa.sa_mask);
        // The flags are still zero here, so SA_RESTART is off and a blocking call that can be
        // interrupted returns when one of the four signals arrives.
        sa.sa_handler = note_signal;
        sigset_t blocked;
        sigemptyset(&blocked);
        // Two jobs in one loop: install the catcher while saving the old action, and collect the
        // signal in the set that is unblocked below.
        for (int i = 0; i < 4; ++i) {
            sigaction(caught[i], &sa, &old_actions_[i]);
            sigaddset(&blocked, caught[i]);
        }
        sa.sa_handler = child_ended;
        // With this flag SIGCHLD reports children that ended, not children that were merely
        // stopped.
        sa.sa_flags = SA_NOCLDSTOP;
        sigaction(SIGCHLD, &sa, &old_actions_[4]);
        sigaddset(&blocked, SIGCHLD);
        // old_mask_ receives the mask from before the change. It serves both as the mask handed to
        // spawn_mask and as the one TearDown puts back.
        sigprocmask(SIG_UNBLOCK, &blocked, &old_mask_);
        spawn_mask = old_mask_;
        // With a null new set, sigprocmask changes nothing and just reports the current mask, in
        // which the five signals are now open.
        sigprocmask(SIG_SETMASK, nullptr, &wait_mask);

        char tmpl[] = "/tmp/wyc_exec_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        // Clears the command vector so that words left by a test that stopped halfway do not join
        // the first command of the next test.
        cmd_reset();
        junk = nullptr;
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
        for (int i = 0; i < 4; ++i) sigaction(caught[i], &old_actions_[i], nullptr);
        sigaction(SIGCHLD, &old_actions_[4], nullptr);
        wait_mask = saved_wait_;
        spawn_mask = saved_spawn_;
        dry_run = settings_[0];
        verbose = settings_[1];
        taciturn = settings_[2];
        show_errors = settings_[3];
        tidy_up = settings_[4];
        flag_keep_err = settings_[5];
        exit_status = settings_[6];
        last_return = settings_[7];
        exec_error = saved_exec_error_;
        environment = saved_environment_;
        input_files = saved_inputs_;
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    void touch(const std::string& name) const { std::ofstream(path(name)) << "made"; }

    // Adds the words to the command vector and executes them as one command. The result is that of
    // execute: out on success, null on failure. Empty words vanish on the way, because cmd_string
    // skips them.
    static filename* run(std::initializer_list<const char*> words, filename* in = nullptr, filename* out = nullptr) {
        for (const char* w : words) cmd_string(w);
        return execute(in, out);
    }

    std::string dir_;

private:
    std::vector<int> settings_;
    bool saved_exec_error_ = false;
    char** saved_environment_ = nullptr;
    filename* saved_inputs_ = nullptr;
    sigset_t saved_wait_{}, saved_spawn_{}, old_mask_{};
    struct sigaction old_actions_[5]{};
};

// Checks that 5000 calls leave 2500 words, that the null string ends the command by setting cmd_no
// back to 0, and that the vector carries the closing null pointer that the exec functions require.
// The words stay readable after the command has been ended.
TEST_F(Execute, EmptyStringsNeverReachTheCommandAndTheVectorGrows) {
    std::vector<std::string> words;
    // Built by appending: GCC 12 at -O3 takes "w" + std::string for an
    // overlapping copy (-Wrestrict).
    for (int i = 0; i < 2500; ++i) words.push_back(std::string("w").append(std::to_string(i)));
    // All strings are built before the first c_str() is taken. Growing the words vector later
    // could move short strings and leave earlier pointers dangling.
    for (const std::string& w : words) {
        cmd_string("");
        cmd_string(w.c_str());
    }
    cmd_string(nullptr);
    EXPECT_EQ(cmd_no, 0);
    // ASSERT stops at the first wrong word; EXPECT could print 2500 failures.
    for (int i = 0; i < 2500; ++i) ASSERT_STREQ(command[i], words[i].c_str());
    EXPECT_EQ(command[2500], nullptr);

    // The next string starts a new command; lists and records append in order.
    list* l = add_item(add_item(nullptr, "-a"), "-b");
    filename* files = record("x.o", BINARY_OBJ, INPUT_FILE, record("-lm", BINARY_OBJ, INPUT_OPTION));
    cmd_string("tool");
    cmd_list(l);
    cmd_filename(files);
    cmd_string(nullptr);
    std::string text;
    print_cmd(text);
    // print_cmd puts a blank in front of every word, the first included, hence the leading blank.
    EXPECT_EQ(text, " tool -a -b x.o -lm");
}

// No word has been added, so execute must give up before it touches its state. The 7 is an
// arbitrary earlier result that would be overwritten if a command had been run, and junk must
// still point at the caller's record.
TEST_F(Execute, AnEmptyCommandIsAnInternalErrorAndChangesNothing) {
    filename* pending = record("p", BINARY_OBJ, OUTPUT_FILE);
    junk = pending;
    last_return = 7;
    testing::internal::CaptureStderr();
    EXPECT_EQ(execute(nullptr, pending), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Internal: Empty command."), std::string::npos);
    EXPECT_EQ(last_return, 7);
    EXPECT_EQ(junk, pending);
}

// /bin/true never creates x.o, yet the record comes back: success is judged by the exit code and
// not by whether the output exists.
TEST_F(Execute, ASucceedingToolGivesBackItsOutputs) {
    filename* out = record(path("x.o"), BINARY_OBJ, OUTPUT_FILE);
    EXPECT_EQ(run({"/bin/true", "arg"}, nullptr, out), out);
    EXPECT_EQ(last_return, 0);
    EXPECT_STREQ(last_command, "/bin/true");
    EXPECT_EQ(junk, nullptr);
    EXPECT_FALSE(exec_error);
    EXPECT_EQ(exit_status, 0);
}

// last_return carries the tool's own code, while exit_status becomes 1 whatever that code was. 255
// is the largest code a tool can exit with.
TEST_F(Execute, AFailingToolFailsTheRunWithItsExitCode) {
    for (int code : {1, 2, 255}) {
        SCOPED_TRACE(code);
        // Both flags are still set from the round before, and without this reset the checks below
        // would prove nothing after the first code.
        exit_status = 0;
        exec_error = false;
        std::string script = "exit " + std::to_string(code);
        filename* out = record(path("x.o"), BINARY_OBJ, OUTPUT_FILE);
        EXPECT_EQ(run({"/bin/sh", "-c", script.c_str()}, nullptr, out), nullptr);
        EXPECT_EQ(last_return, code);
        EXPECT_TRUE(exec_error);
        EXPECT_EQ(exit_status, 1);
        EXPECT_EQ(junk, nullptr);
    }
}

// One failing command gets seven output records, and out.o alone may go. The others are spared for
// different reasons: kept.o and temp.t by their storage, named.c because it is also an input, and
// dir.o, link.o and /dev/null because they are not regular files.
TEST_F(Execute, AFailedCommandRemovesOnlyItsMadeRegularOutputs) {
    touch("out.o");
    touch("kept.o");
    touch("temp.t");
    touch("named.c");
    touch("target");
    ASSERT_EQ(mkdir(path("dir.o").c_str(), 0700), 0);
    ASSERT_EQ(symlink(path("target").c_str(), path("link.o").c_str()), 0);
    // The same path is listed as an input here and as an output below; being an input has to win,
    // or a failed command would delete the user's source.
    input_files = record(path("named.c"), C_SOURCE, INPUT_FILE);
    // clang-format off
    filename* outs = record(path("out.o"), BINARY_OBJ, OUTPUT_FILE,
                     record(path("kept.o"), BINARY_OBJ, PRESERVED_FILE,
                     record(path("temp.t"), DEP_CAPSULE, TEMP_FILE,
                     record(path("named.c"), C_SOURCE, OUTPUT_FILE,
                     record(path("dir.o"), BINARY_OBJ, OUTPUT_FILE,
                     record(path("link.o"), BINARY_OBJ, OUTPUT_FILE,
                     record("/dev/null", BINARY_OBJ, OUTPUT_FILE)))))));
    // clang-format on
    EXPECT_EQ(run({"/bin/false"}, nullptr, outs), nullptr);
    EXPECT_FALSE(exists(path("out.o")));
    for (const char* survivor : {"kept.o", "temp.t", "named.c", "dir.o", "link.o", "target"})
        EXPECT_TRUE(exists(path(survivor))) << survivor;
    // /dev/null must still be there and still be a character device, which matters most when the
    // tests run with the rights to remove it.
    struct stat st;
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// Two separate reasons to keep out.o after a failure. In the first half flag_keep_err is set and a
// real tool fails.
TEST_F(Execute, KeepErrorsAndDryRunsRemoveNothing) {
    touch("out.o");
    filename* out = record(path("out.o"), BINARY_OBJ, OUTPUT_FILE);
    flag_keep_err = 1;
    EXPECT_EQ(run({"/bin/false"}, nullptr, out), nullptr);
    EXPECT_TRUE(exists(path("out.o")));
    flag_keep_err = 0;
    // A dry run starts no program, so no tool could fail here. An unknown built-in does fail, and
    // out.o must survive that as well.
    dry_run = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"builtin/cats"}, nullptr, out), nullptr);
    // Takes the expected error message out of the test log; its text is checked in
    // BuiltinFailures.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(exists(path("out.o")));
}

TEST_F(Execute, AProgramThatCannotBeStartedFailsAndTheRunGoesOn) {
    // The path is used as given: a bare name is not looked up along PATH.
    for (const char* prog : {"/nonexistent/tool", "true"}) {
        SCOPED_TRACE(prog);
        exit_status = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(run({prog, "x"}), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(std::string("Fatal: Can't execute ") + prog + "."),
                  std::string::npos);
        EXPECT_EQ(last_return, 1);
        EXPECT_EQ(exit_status, 1);
        // No process may stay recorded as running after a start that failed.
        EXPECT_EQ(running_pid, -1);
    }
}

// /usr/bin/env prints exactly the environment it was given, and the shell script prints each of
// its words in brackets. The word after the script becomes $0, here "zero". Double blanks, * and
// $HOME arrive untouched because no shell stands between the driver and the tool; the empty word
// is missing because cmd_string drops it.
TEST_F(Execute, TheChildGetsTheWordsAndTheEnvironmentUnchanged) {
    std::string a = "A=1", b = "B=x  y";
    char* env[] = {a.data(), b.data(), nullptr};
    // This array lives on the stack of the test, so environment must be pointed back before it
    // goes away; TearDown does that after the body without reading through it.
    environment = env;
    testing::internal::CaptureStdout();
    run({"/usr/bin/env"});
    run({"/bin/sh", "-c", "printf '[%s]' \"$0\" \"$@\"", "zero", "a  b", "", "*", "$HOME"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "A=1\nB=x  y\n[zero][a  b][*][$HOME]");
}

TEST_F(Execute, TheChildStartsWithNoneOfTheDriversBlockedSignals) {
    testing::internal::CaptureStdout();
    // grep is started directly, so /proc/self is the very process that execute created and the
    // line shows the mask it began with.
    run({"/bin/grep", "^SigBlk", "/proc/self/status"});
    std::string line = testing::internal::GetCapturedStdout();
    ASSERT_EQ(line.rfind("SigBlk:", 0), 0u) << line;
    // The line holds a hexadecimal mask in which signal n is bit n - 1: SIGSEGV, 11, is 1 << 10 or
    // 0x400. substr(7) skips "SigBlk:", and stoull passes over the white space that follows.
    unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    for (int sig : {SIGINT, SIGSEGV, SIGTERM, SIGFPE, SIGCHLD})
        EXPECT_EQ(mask & (1ull << (sig - 1)), 0u) << "signal " << sig;
}

// The two settings use different streams: verbose prints commands on stdout, built-ins included,
// and show_errors names the failing command on stderr. A command that succeeded must therefore not
// appear in the error text.
TEST_F(Execute, VerboseShowsEveryCommandAndShowErrorsTheFailingOne) {
    verbose = 1;
    show_errors = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run({"/bin/true", "a", "b"});
    run({"/bin/false", "c"});
    run({"builtin/touch", path("t").c_str()});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/bin/true a b\n/bin/false c\nbuiltin/touch " + path("t") + "\n");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Information: Error in \"/bin/false c\"."), std::string::npos) << err;
    EXPECT_EQ(err.find("/bin/true"), std::string::npos) << err;

    // With verbose off, the failing command must still be named in full.
    verbose = 0;
    testing::internal::CaptureStderr();
    run({"/bin/sh", "-c", "exit 3"});
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error in \"/bin/sh -c exit 3\"."), std::string::npos);
}

// The line comes to 6012 characters: 10 for "/bin/true ", twice 3000, a blank and the newline.
TEST_F(Execute, ALongCommandIsShownWhole) {
    verbose = 1;
    std::string word(3000, 'w');
    testing::internal::CaptureStdout();
    run({"/bin/true", word.c_str(), word.c_str()});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "/bin/true " + word + " " + word + "\n");
}

// Just x.c and y.o are printed, each with a colon. The option -lm and the temporary file are in
// the same list but were not named as input files, as their storage shows.
TEST_F(Execute, TaciturnNamesTheNamedInputsOnly) {
    taciturn = 1;
    // clang-format off
    filename* in = record("x.c", C_SOURCE, INPUT_FILE,
                   record("-lm", BINARY_OBJ, INPUT_OPTION,
                   record("/tmp/_wyc.t", DEP_CAPSULE, TEMP_FILE,
                   record("y.o", BINARY_OBJ, INPUT_FILE))));
    // clang-format on
    testing::internal::CaptureStdout();
    run({"/bin/true"}, in);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "x.c:\ny.o:\n");
}

// The script would create the file "ran", so its absence shows that no shell was started. The
// command counts as a success all the same, and out is returned so that later steps can be shown
// too.
TEST_F(Execute, ADryRunRunsNoProgramButStillTheBuiltins) {
    dry_run = 1;
    std::string script = "echo > " + path("ran");
    filename* out = record(path("out"), BINARY_OBJ, OUTPUT_FILE);
    EXPECT_EQ(run({"/bin/sh", "-c", script.c_str()}, nullptr, out), out);
    EXPECT_FALSE(exists(path("ran")));
    EXPECT_EQ(last_return, 0);

    testing::internal::CaptureStderr();
    // The built-in does run. In a dry run the absent tool is a warning and the step succeeds; the
    // same kind of command is an error in BuiltinFailures.
    EXPECT_EQ(run({"builtin/undef", "NUV_notation_compiler"}, nullptr, out), out);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning: The tool NUV_notation_compiler is not available."),
              std::string::npos);
    EXPECT_EQ(exit_status, 0);
}

// Built-in names have to match whole: "cats" and "mkdirs" are unknown although cat and mkdir
// exist. The touch case passes one empty word, which cmd_string drops, so it counts as having no
// argument.
TEST_F(Execute, BuiltinFailures) {
    struct {
        std::vector<const char*> words;
        const char* message;
    } cases[] = {
        {{"builtin/undef", "PL_NUV_compiler"}, "Internal: The tool PL_NUV_compiler is not available."},
        {{"builtin/cats", "f"}, "Error: Built-in cats command not implemented."},
        {{"builtin/", "f"}, "Error: Built-in  command not implemented."},
        {{"builtin/mkdirs", "f"}, "Error: Built-in mkdirs command not implemented."},
        {{"builtin/move", "only-one"}, "Error: Built-in move command given too few arguments."},
        {{"builtin/remove"}, "Error: Built-in remove command given too few arguments."},
        {{"builtin/touch", ""}, "Error: Built-in touch command given too few arguments."},
        {{"builtin/undef"}, "Error: Built-in undef command given too few arguments."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        exit_status = 0;
        for (const char* w : c.words) cmd_string(w);
        testing::internal::CaptureStderr();
        EXPECT_EQ(execute(nullptr, nullptr), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos);
        // The table fixes no particular code, just that it is not 0.
        EXPECT_NE(last_return, 0);
        EXPECT_EQ(exit_status, 1);
    }
    // The refused move must not have left a file of that name in the current directory.
    EXPECT_FALSE(exists("only-one"));
}

// touch writes the text EMPTY and a newline, or a single zero byte when -k follows the name. move
// takes the source first and then the target. remove is given a directory that still holds the
// moved file, so it must delete the contents as well.
TEST_F(Execute, BuiltinsGetTheirArgumentsInOrder) {
    std::string d = path("d"), t = path("t"), k = path("k");
    run({"builtin/mkdir", d.c_str()});
    EXPECT_EQ(last_return, 0);
    EXPECT_TRUE(exists(d));
    run({"builtin/touch", t.c_str()});
    EXPECT_EQ(slurp(t), "EMPTY\n");
    run({"builtin/touch", k.c_str(), "-k"});
    // The length is given explicitly because a literal "\0" would be read as an empty string.
    EXPECT_EQ(slurp(k), std::string(1, '\0'));
    run({"builtin/move", t.c_str(), (d + "/moved").c_str()});
    EXPECT_EQ(last_return, 0);
    EXPECT_EQ(slurp(d + "/moved"), "EMPTY\n");
    testing::internal::CaptureStdout();
    run({"builtin/cat", (d + "/moved").c_str()});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "EMPTY\n");
    run({"builtin/remove", d.c_str()});
    EXPECT_EQ(last_return, 0);
    EXPECT_FALSE(exists(d));
}

// Five inputs, of which x.t alone may go. x.o is temporary but an object, x.c and x.s are not of
// temporary storage, and d.j is a directory. The result must be the same whether the tool succeeds
// or fails.
TEST_F(Execute, TidyingRemovesTemporaryInputsOtherThanObjects) {
    tidy_up = 1;
    for (const char* prog : {"/bin/true", "/bin/false"}) {
        SCOPED_TRACE(prog);
        // The files are made anew each round, since the first round removes x.t.
        for (const char* f : {"x.t", "x.o", "x.c", "x.s"}) touch(f);
        // In the second round mkdir fails because the directory is still there, which is just as
        // good.
        ASSERT_EQ(mkdir(path("d.j").c_str(), 0700) == 0 || exists(path("d.j")), true);
        // clang-format off
        filename* in = record(path("x.t"), DEP_CAPSULE, TEMP_FILE,
                       record(path("x.o"), BINARY_OBJ, TEMP_FILE,
                       record(path("x.c"), C_SOURCE, INPUT_FILE,
                       record(path("x.s"), AS_SOURCE, OUTPUT_FILE,
                       record(path("d.j"), INDEP_CAPSULE, TEMP_FILE)))));
        // clang-format on
        run({prog}, in);
        EXPECT_FALSE(exists(path("x.t")));
        for (const char* f : {"x.o", "x.c", "x.s", "d.j"}) EXPECT_TRUE(exists(path(f))) << f;
    }
}

// The signal paths end the run; they are watched from outside.
using ExecuteDeathTest = Execute;

// EXPECT_EXIT runs its statement in a child process and matches the pattern against what that
// process wrote to stderr. Variables changed there are lost to the test, but files remain and can
// be checked. $$ is the shell's own process number, so the tool kills itself.
TEST_F(ExecuteDeathTest, AToolKilledByASignalEndsTheRunNamingIt) {
    EXPECT_EXIT(run({"/bin/sh", "-c", "kill -SEGV $$"}), testing::ExitedWithCode(1),
                "Error: Caught signal 11 in /bin/sh\\.");
}

// The first tool dies of signal 11 while handling is delayed, so run returns and the signal waits.
// A built-in does not release it; the next real tool does, although that tool succeeds.
TEST_F(ExecuteDeathTest, AHeldBackSignalIsTakenAfterTheNextToolExits) {
    auto statement = [this] {
        cmd_delay_signal_handling();
        filename* out = record(path("x.j"), INDEP_CAPSULE, OUTPUT_FILE);
        touch("x.j");
        filename* r = run({"/bin/sh", "-c", "kill -SEGV $$"}, nullptr, out);
        // Shows the state while the signal is held: number 11, the command that died, return code
        // 1, the delay flag already back at 0, and the output x.j removed as after any other
        // failure.
        std::fprintf(stderr, "held %d %s %d %d %s\n", last_signal, last_signaled_cmd, last_return,
                     delay_signal_handling, r || exists(path("x.j")) ? "kept" : "removed");
        run({"builtin/touch", path("t").c_str()});
        std::fprintf(stderr, "after builtin\n");
        run({"/usr/bin/env", "true"});
        std::fprintf(stderr, "not reached\n");
    };
    // The closing $ allows nothing after the signal message, so "not reached" would fail the
    // match. The message names /bin/sh, not the env command that had just ended.
    EXPECT_EXIT(statement(), testing::ExitedWithCode(1),
                "held 11 /bin/sh 1 0 removed\nafter builtin\n.*Caught signal 11 in /bin/sh\\.\n$");
}

// A follow-up tool that cannot be started ends like one that exits with 1:
// the held-back signal is taken then, not carried on to a later tool.
TEST_F(ExecuteDeathTest, AHeldBackSignalIsTakenWhenTheNextToolCannotStart) {
    auto statement = [] {
        cmd_delay_signal_handling();
        run({"/bin/sh", "-c", "kill -SEGV $$"});
        run({"/nonexistent/zel"});
        std::fprintf(stderr, "not reached\n");
    };
    // The order matters: the failed start is reported first, then the signal from the earlier
    // tool.
    EXPECT_EXIT(statement(), testing::ExitedWithCode(1),
                "Can't execute /nonexistent/zel\\.\n.*Caught signal 11 in /bin/sh\\.\n$");
}

// Asking for a second delay does not help once a signal is already held. The later signal, 8, is
// the one reported. env replaces itself with sh, so the process that dies is still the one started
// as /usr/bin/env.
TEST_F(ExecuteDeathTest, ASecondKilledToolIsTakenAtOnceEvenWhenHeldBack) {
    auto statement = [] {
        cmd_delay_signal_handling();
        run({"/bin/sh", "-c", "kill -SEGV $$"});
        cmd_delay_signal_handling();
        run({"/usr/bin/env", "sh", "-c", "kill -FPE $$"});
        std::fprintf(stderr, "not reached\n");
    };
    EXPECT_EXIT(statement(), testing::ExitedWithCode(1), "Caught signal 8 in /usr/bin/env\\.\n$");
}

// The tool tells the driver to stop while it runs, then waits to be stopped
// itself and notes that it was. Its sleep holds none of the test's pipes, so
// one that outlives it cannot hold up the test.
std::string stop_me(int sig, const std::string& note) {
    // The trap is set before the driver is signalled, so a TERM sent back at once is not missed.
    // The sleep runs in the background because a shell delays a trap until a foreground command
    // ends, while wait is interrupted immediately. The trap writes the note, kills the sleep and
    // exits with 143, which is 128 + 15. If no TERM comes, the sleep ends the script after 30
    // seconds.
    return "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; trap 'echo terminated > " + note +
           "; kill $! 2>/dev/null; exit 143' TERM; kill -" + std::to_string(sig) +
           " $PPID; sleep 30 </dev/null >/dev/null 2>&1 & wait";
}

// The driver is sent signal 15 while its tool is still running. The note proves that the tool was
// told to stop, and the output it might have left half written is gone.
TEST_F(ExecuteDeathTest, ATerminatedDriverStopsItsToolAndRemovesItsOutputs) {
    touch("out.o");
    std::string script = stop_me(SIGTERM, path("note"));
    filename* out = record(path("out.o"), BINARY_OBJ, OUTPUT_FILE);
    EXPECT_EXIT(run({"/bin/sh", "-c", script.c_str()}, nullptr, out), testing::ExitedWithCode(1),
                "Error: Caught signal 15 in /bin/sh\\.");
    EXPECT_EQ(slurp(path("note")), "terminated\n");
    EXPECT_FALSE(exists(path("out.o")));
}

// The pattern ^$ demands that stderr stays empty. The script traps TERM and nothing else, so the
// note shows that the tool is stopped with TERM even when the driver was stopped by SIGINT.
TEST_F(ExecuteDeathTest, AnInterruptIsSilent) {
    std::string script = stop_me(SIGINT, path("note"));
    EXPECT_EXIT(
        {
            run({"/bin/sh", "-c", script.c_str()});
            std::fprintf(stderr, "not reached\n");
        },
        testing::ExitedWithCode(1), "^$");
    EXPECT_EQ(slurp(path("note")), "terminated\n");
}

// The signal is already noted when the built-in starts, yet the file is written completely before
// the run ends. The message names the built-in as the command in progress.
TEST_F(ExecuteDeathTest, ASignalDuringABuiltinIsTakenWhenItEnds) {
    EXPECT_EXIT(
        {
            raise(SIGTERM);  // noted: taken at the next safe point
            run({"builtin/touch", path("t").c_str()});
            std::fprintf(stderr, "not reached\n");
        },
        testing::ExitedWithCode(1), "Caught signal 15 in builtin/touch\\.\n$");
    EXPECT_EQ(slurp(path("t")), "EMPTY\n");
}

}  // namespace
