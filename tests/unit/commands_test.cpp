// The built-in file commands and the block copies behind them.
#include <gtest/gtest.h>

#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "builtin/archive.h"
#include "driver/utility.h"
#include "settings/flags.h"

namespace {

// Content that shows a block copied twice, dropped or shifted.
std::string pattern(std::size_t size) {
    // The product alone repeats every 256 bytes, because 7 is odd. The quotient adds one more for
    // each 5000 bytes passed, so the stretches starting at 0, 5000 and 10000 begin with the bytes
    // 0, 185 and 114, and one cannot stand in for another.
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 5000) & 0xff);
    return s;
}

// A fresh directory per test, removed by the shell afterwards (not by the
// code under test); dry_run and exit_status restored.
class FileCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything here can fail, because gtest calls TearDown even after a fatal
        // failure in SetUp and would otherwise write back the zero defaults. The zero set below
        // makes the commands do real work; a test that wants a dry run sets the flag itself.
        saved_dry_ = dry_run;
        saved_status_ = exit_status;
        dry_run = 0;
        // A writable array, because mkdtemp replaces the X characters in place. dir_ is set only
        // after the assertion, so a failed call leaves it empty and TearDown passes over it.
        char tmpl[] = "/tmp/wyc_cmd_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // shm_ is removed here even when other_device() made the directory but then returned an
        // empty string. The check for empty names matters for tests that never asked for a second
        // directory.
        for (const std::string& d : {dir_, shm_})
            if (!d.empty()) std::system(("rm -rf '" + d + "'").c_str());
        dry_run = saved_dry_;
        exit_status = saved_status_;
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // A second directory on another file system, or empty when there is none.
    std::string other_device() {
        // Call this at most once per test: a second call would overwrite shm_, and the first
        // directory would no longer be removed.
        char tmpl[] = "/dev/shm/wyc_cmd_XXXXXX";
        if (!mkdtemp(tmpl)) return "";
        // Recorded before the device check, so that TearDown removes the directory even if it
        // turns out to be on the same device as dir_ and the caller gets an empty string.
        shm_ = tmpl;
        struct stat a, b;
        if (stat(dir_.c_str(), &a) != 0 || stat(shm_.c_str(), &b) != 0 || a.st_dev == b.st_dev) return "";
        return shm_;
    }

    std::string dir_, shm_;
    int saved_dry_ = 0, saved_status_ = 0;
};

TEST_F(FileCommands, MoveAcrossFileSystemsCopiesEveryBlockAndRemovesTheSource) {
    std::string other = other_device();
    if (other.empty()) GTEST_SKIP() << "no second file system";
    // An empty file, exactly one 5000-byte stretch of pattern(), and two stretches with a tail of
    // 2345 bytes. Each size gets its own file names, so no round meets the output of an earlier
    // one.
    for (std::size_t size : {std::size_t{0}, std::size_t{5000}, std::size_t{12345}}) {
        SCOPED_TRACE(size);
        std::string from = other + "/src" + std::to_string(size);
        std::string to = path("dst" + std::to_string(size));
        spit(from, pattern(size));
        ASSERT_EQ(move_file(from.c_str(), to.c_str()), 0);
        EXPECT_EQ(slurp(to), pattern(size));
        EXPECT_FALSE(exists(from));
    }
}

TEST_F(FileCommands, AFailedCopyLeavesTheSource) {
    std::string other = other_device();
    if (other.empty()) GTEST_SKIP() << "no second file system";
    std::string from = other + "/src";
    spit(from, "keep me");
    // An existing directory in the way: the rename fails for the device, the
    // copy for the destination.
    std::string to = path("dst");
    ASSERT_EQ(mkdir(to.c_str(), 0700), 0);
    // gtest allows one stderr capture at a time. GetCapturedStderr() ends it and hands over the
    // text, so each capture is paired with one such call before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(move_file(from.c_str(), to.c_str()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Can't open copy destination file, " + to + "."),
              std::string::npos);
    EXPECT_EQ(slurp(from), "keep me");
    EXPECT_EQ(exit_status, 1);
}

TEST_F(FileCommands, AnUnreadableSourceIsNotReportedAsMoved) {
    // A directory opens as a stream but cannot be read: the copy must fail
    // and the source survive, not become an empty file and a lost original.
    std::string other = other_device();
    if (other.empty()) GTEST_SKIP() << "no second file system";
    std::string from = other + "/d";
    ASSERT_EQ(mkdir(from.c_str(), 0700), 0);
    // Gives the directory some content, so the last check can show that the source was left whole
    // and not just that its name still exists.
    spit(from + "/inside", "x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(move_file(from.c_str(), path("d").c_str()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Reading error when copying " + from), std::string::npos);
    EXPECT_EQ(slurp(from + "/inside"), "x");
}

TEST_F(FileCommands, MoveWithinAFileSystemAndOntoItself) {
    spit(path("a"), "text");
    EXPECT_EQ(move_file(path("a").c_str(), path("b").c_str()), 0);
    EXPECT_EQ(slurp(path("b")), "text");
    EXPECT_FALSE(exists(path("a")));
    // The same path string: nothing to do, even for a file that is not there.
    EXPECT_EQ(move_file(path("none").c_str(), path("none").c_str()), 0);
}

TEST_F(FileCommands, AFailedRenameIsReported) {
    testing::internal::CaptureStderr();
    // The source is missing but the two names differ, so the rename is really attempted and fails.
    // Compare the previous test, where the same missing name given twice returns 0.
    EXPECT_EQ(move_file(path("none").c_str(), path("b").c_str()), 1);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("Error: Can't rename " + path("none") + " to " + path("b") + "."),
        std::string::npos);
}

TEST_F(FileCommands, RemoveTakesAWholeTreeButNoLinkTarget) {
    // Three levels, an entry named "...", a hidden file, and links to a file
    // and to a directory outside the tree, which must survive.
    std::string outside = path("outside");
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    spit(outside + "/precious", "p");
    std::string top = path("top");
    // Parents come before their children, since mkdir creates a single level and fails when the
    // parent is missing.
    for (const std::string& d : {top, top + "/a", top + "/a/b", top + "/a/b/c", top + "/..."})
        ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
    spit(top + "/f", "1");
    spit(top + "/a/b/c/deep", "2");
    spit(top + "/.hidden", "3");
    spit(top + "/.../in-dots", "4");
    // If the removal followed this link instead of unlinking it, it would go on to delete
    // "precious" in the outside directory, which the last line of the test would notice.
    ASSERT_EQ(symlink(outside.c_str(), (top + "/a/linkdir").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/precious").c_str(), (top + "/linkfile").c_str()), 0);

    EXPECT_EQ(remove_file(top.c_str()), 0);
    EXPECT_FALSE(exists(top));
    EXPECT_EQ(slurp(outside + "/precious"), "p");
}

TEST_F(FileCommands, RemoveOfALinkToADirectoryRemovesTheLinkOnly) {
    std::string target = path("target");
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    spit(target + "/f", "x");
    // Here the link is the argument itself, not an entry met while walking a tree as in the test
    // above.
    ASSERT_EQ(symlink(target.c_str(), path("link").c_str()), 0);
    EXPECT_EQ(remove_file(path("link").c_str()), 0);
    EXPECT_FALSE(exists(path("link")));
    EXPECT_EQ(slurp(target + "/f"), "x");
}

TEST_F(FileCommands, RemoveOfNothingSucceedsSilently) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(remove_file(path("none").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FileCommands, RemoveReportsAPathItCannotReach) {
    spit(path("plain"), "x");
    // "plain" is a regular file, so the lookup fails with ENOTDIR and not ENOENT. Only a name that
    // does not exist counts as already removed; this failure must be reported.
    std::string bad = path("plain/below");
    testing::internal::CaptureStderr();
    EXPECT_EQ(remove_file(bad.c_str()), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Can't remove " + bad + "."), std::string::npos);
}

TEST_F(FileCommands, RemoveHandlesPathsLongerThanAnyFixedBuffer) {
    std::string deep = path("t");
    std::string top = deep;
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    // Eight levels of 201 characters each, slash included, add 1608 to the path, while each single
    // name stays below the usual limit of 255 bytes.
    for (int i = 0; i < 8; ++i) {
        deep += "/" + std::string(200, static_cast<char>('a' + i));
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    spit(deep + "/leaf", "x");
    ASSERT_GT(deep.size(), 1000u);
    EXPECT_EQ(remove_file(top.c_str()), 0);
    EXPECT_FALSE(exists(top));
}

TEST_F(FileCommands, TouchWritesAZeroByteOrEmpty) {
    // Only the exact string "-k" gives the single zero byte. A null mode, another option and the
    // longer "-kk" all give the text, so neither a prefix match nor an unchecked null would pass.
    struct {
        const char* mode;
        std::string content;
    } cases[] = {
        {"-k", std::string(1, '\0')},
        {nullptr, "EMPTY\n"},
        {"-x", "EMPTY\n"},
        {"-kk", "EMPTY\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "(none)");
        // Written again in each round, so every mode has to replace existing longer content rather
        // than create a new file.
        spit(path("t"), "old content that must go");
        EXPECT_EQ(touch_file(path("t").c_str(), c.mode), 0);
        EXPECT_EQ(slurp(path("t")), c.content);
    }
}

TEST_F(FileCommands, TouchReportsAFileItCannotOpen) {
    std::string bad = path("missing/t");
    testing::internal::CaptureStderr();
    EXPECT_NE(touch_file(bad.c_str(), "-k"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Can't touch file, " + bad + "."), std::string::npos);
}

TEST_F(FileCommands, MakeDirIsPrivateAndRefusesAnExistingName) {
    // With the mask cleared, the mode read back is the one make_dir asked for. A mask of 077, for
    // example, would turn 0777 into 0700 and hide the difference. The old mask is put back before
    // the assertion that could leave the test early.
    mode_t old = umask(0);
    int first = make_dir(path("d").c_str());
    int again = make_dir(path("d").c_str());
    umask(old);
    EXPECT_EQ(first, 0);
    EXPECT_NE(again, 0);
    struct stat st;
    ASSERT_EQ(stat(path("d").c_str(), &st), 0);
    // The mask drops the file type bits but keeps set-user-ID, set-group-ID and sticky, so none of
    // those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(FileCommands, ReadFileCopiesCountedBytesInBlocks) {
    std::string data = pattern(12001);
    spit(path("in"), data + "rest");
    std::FILE* in = std::fopen(path("in").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // All three calls share one stream. This one must stop right after byte 12001, or the next
    // call would not find "rest" at the current position.
    EXPECT_EQ(read_file(path("out").c_str(), "wb", 12001, in), 0);
    EXPECT_EQ(slurp(path("out")), data);
    EXPECT_EQ(read_file(path("out").c_str(), "ab", 4, in), 0);
    EXPECT_EQ(slurp(path("out")), data + "rest");
    // The input is at its end by now, so a count of zero must succeed without needing a byte, and
    // must still create the file.
    EXPECT_EQ(read_file(path("empty").c_str(), "wb", 0, in), 0);
    EXPECT_TRUE(exists(path("empty")));
    EXPECT_EQ(slurp(path("empty")), "");
    std::fclose(in);
}

TEST_F(FileCommands, ReadFileReportsAShortInput) {
    spit(path("in"), pattern(7000));
    std::FILE* in = std::fopen(path("in").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    testing::internal::CaptureStderr();
    // The input holds 7000 of the 9000 bytes asked for. The message names the file being created,
    // since read_file is given a stream and no source name.
    EXPECT_EQ(read_file(path("out").c_str(), "wb", 9000, in), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Reading error when creating " + path("out") + "."),
              std::string::npos);
    std::fclose(in);
}

TEST_F(FileCommands, ReadFileReportsADestinationItCannotOpen) {
    spit(path("in"), "abc");
    std::FILE* in = std::fopen(path("in").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string bad = path("missing/out");
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_file(bad.c_str(), "wb", 3, in), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Can't open copy destination file, " + bad + "."),
              std::string::npos);
    std::fclose(in);
}

TEST_F(FileCommands, ReadFileInADryRunStepsOverTheBytes) {
    spit(path("in"), pattern(12000) + "next header");
    std::FILE* in = std::fopen(path("in").c_str(), "rb");
    ASSERT_NE(in, nullptr);
    dry_run = 1;
    EXPECT_EQ(read_file(path("out").c_str(), "wb", 12000, in), 0);
    // The position has to advance by the full count although nothing is written, so that whoever
    // reads the stream next starts at "next header".
    EXPECT_EQ(std::ftell(in), 12000);
    EXPECT_FALSE(exists(path("out")));
    std::fclose(in);

    // A stream that cannot seek cannot be stepped over.
    int fds[2];
    // Seeking on a pipe fails. dry_run is still 1 here, so this call takes the stepping path as
    // well.
    ASSERT_EQ(pipe(fds), 0);
    std::FILE* p = fdopen(fds[0], "rb");
    testing::internal::CaptureStderr();
    EXPECT_EQ(read_file("member", "wb", 10, p), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error when stepping over member."), std::string::npos);
    std::fclose(p);
    // fclose has already closed the read end through the stream, which leaves only the write end
    // to close.
    close(fds[1]);
}

TEST_F(FileCommands, WriteFileCopiesTheWholeSourceToAStream) {
    std::string data = pattern(15001);
    spit(path("src"), data);
    std::FILE* out = std::fopen(path("out").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // Text written beforehand shows that the copy continues at the stream's current position.
    std::fputs("head:", out);
    EXPECT_EQ(write_file(path("src").c_str(), "rb", out), 0);
    // Closing flushes the buffered bytes, so it has to come before the file is read back.
    std::fclose(out);
    EXPECT_EQ(slurp(path("out")), "head:" + data);
}

TEST_F(FileCommands, WriteFileReportsItsFailures) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_file(path("none").c_str(), "rb", stdout), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Can't open copy source file, " + path("none") + "."),
              std::string::npos);

    std::FILE* full = std::fopen("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Without a buffer, the failure of /dev/full shows up in the write itself. Buffered bytes
    // could fail only at a later flush, after write_file had returned.
    std::setvbuf(full, nullptr, _IONBF, 0);
    spit(path("src"), pattern(6000));
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_file(path("src").c_str(), "rb", full), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Writing error when copying " + path("src") + "."),
              std::string::npos);
    std::fclose(full);
}

TEST_F(FileCommands, CatCopiesToStandardOutput) {
    spit(path("f"), "line one\nline two\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(cat_file(path("f").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "line one\nline two\n");
}

TEST_F(FileCommands, FileTimeIsTheModificationTime) {
    spit(path("f"), "x");
    // The first entry is the access time and the second the modification time. They differ, so
    // returning the wrong one would fail the check.
    struct timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path("f").c_str(), times, 0), 0);
    EXPECT_EQ(file_time(path("f").c_str()), 1234567890);
    testing::internal::CaptureStderr();
    // A missing file yields 0 together with a message; in a dry run, as the next test shows, 0
    // comes back silently even for a file that exists.
    EXPECT_EQ(file_time(path("none").c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Can't access file " + path("none")),
              std::string::npos);
}

TEST_F(FileCommands, ADryRunTouchesNothingAndSucceeds) {
    spit(path("a"), "a");
    ASSERT_EQ(mkdir(path("d").c_str(), 0700), 0);
    // Set only after the file and the directory exist, so a move or removal that was really
    // carried out would show in the checks at the end.
    dry_run = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(make_dir(path("new").c_str()), 0);
    EXPECT_EQ(move_file(path("a").c_str(), path("b").c_str()), 0);
    EXPECT_EQ(remove_file(path("d").c_str()), 0);
    EXPECT_EQ(touch_file(path("t").c_str(), "-k"), 0);
    EXPECT_EQ(cat_file(path("a").c_str()), 0);
    // Missing sources succeed silently too, here and in the write_file call below, whereas outside
    // a dry run write_file returns 1 and reports them.
    EXPECT_EQ(cat_file(path("none").c_str()), 0);
    EXPECT_EQ(write_file(path("none").c_str(), "rb", stdout), 0);
    EXPECT_EQ(file_time(path("a").c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(exists(path("new")));
    EXPECT_FALSE(exists(path("b")));
    EXPECT_FALSE(exists(path("t")));
    EXPECT_EQ(slurp(path("a")), "a");
    EXPECT_TRUE(exists(path("d")));
}

}  // namespace
