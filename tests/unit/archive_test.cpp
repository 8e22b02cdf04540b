// The archive format: byte-exact building, splitting back into file records,
// and the refusal of malformed or hostile archives.
#include <gtest/gtest.h>

#include "support.h"
#include <gmock/gmock.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "builtin/archive.h"
#include "driver/list.h"
#include "driver/main.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

namespace {

// The time put() gives each file it writes, which makes the link lines predictable: "> 1234567890
// x.b".
constexpr std::time_t member_time = 1234567890;
const std::string capsule = "capsule-data";  // 12 bytes
// Exactly one full chunk. A member longer than this goes on under a "+ LENGTH +" header, so one
// byte more is the shortest that needs a continuation.
const std::string chunk_a(5000, 'a');

// Every global an archive test touches, saved and put back.
struct saved_state {
    // The initialisers read the globals as the object is constructed, so it must exist before a
    // test changes anything. Pointers are saved as they are, without copying what they point to.
    int full = archive_full, links = archive_links;
    int names = archive_names, options = archive_options;
    int dry = dry_run, verb = verbose, warn = warnings, status = exit_status;
    int specs = link_specs, diag = flag_diag, allow = allow_specs;
    std::array<unsigned char, table_size> k{}, ka{}, s{};
    const char* tmp = tempdir;
    const char* work = workdir;
    const char* final = final_name;
    bool used = used_final_name;
    filename* inputs = input_files;
    list *archive = opt_archive, *joiner = opt_joiner, *produce = opt_produce, *preproc = opt_preproc;
    // The tables are arrays, which an initialiser cannot copy from a global, so they are copied as
    // table_size bytes each.
    saved_state() {
        std::memcpy(k.data(), keeps, table_size);
        std::memcpy(ka.data(), keeps_aux, table_size);
        std::memcpy(s.data(), stops, table_size);
    }
    // Puts back the values and pointers but frees nothing that the test has allocated.
    void restore() const {
        archive_full = full, archive_links = links;
        archive_names = names, archive_options = options;
        dry_run = dry, verbose = verb, warnings = warn, exit_status = status;
        link_specs = specs, flag_diag = diag, allow_specs = allow;
        std::memcpy(keeps, k.data(), table_size);
        std::memcpy(keeps_aux, ka.data(), table_size);
        std::memcpy(stops, s.data(), table_size);
        tempdir = tmp, workdir = work, final_name = final, used_final_name = used;
        input_files = inputs;
        opt_archive = archive, opt_joiner = joiner, opt_produce = produce, opt_preproc = preproc;
    }
};

// Writes or replaces a file and sets its times. The stream is a temporary that closes at the end
// of its statement, before utimensat; a later flush would put the current time back.
void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    struct timespec times[2] = {{member_time, 0}, {member_time, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Builds a list in the order given. No words give a null list, the form an empty option list has
// in these tests.
list* words_of(const std::vector<const char*>& words) {
    list* l = nullptr;
    for (const char* w : words) l = add_item(l, w);
    return l;
}

std::vector<std::string> items(const list* l) {
    std::vector<std::string> v;
    for (; l; l = l->next) v.emplace_back(l->item);
    return v;
}

// Follows the next links once, so that a test can check the number of records and then index them.
std::vector<filename*> records(filename* f) {
    std::vector<filename*> v;
    for (; f; f = f->next) v.push_back(f);
    return v;
}

// Each test works in a fresh directory of its own, with the temporary
// directory inside it, so that anything written elsewhere shows.
class Archive : public ::testing::Test {
protected:
    // Filled when the fixture is constructed, which comes before SetUp, so it holds the values
    // from before the test.
    saved_state saved;
    int type = NUV_ARCHIVE;  // of the archives the test builds and splits
    fs::path old_cwd = fs::current_path();
    fs::path root;

    void SetUp() override {
        // mkdtemp replaces the X's in place, so the template has to be a writable array.
        char tmpl[] = "/tmp/wyc-archive-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        // The current directory is asked for once per process: have it
        // asked before moving, so that the answer stays true for other tests.
        find_fullname("x");
        // From here on a relative path in a test means a file under root.
        fs::current_path(root);
        fs::create_directory("tmp");
        // The joined path is a temporary that dies with this statement, so the global needs a copy
        // of its text.
        tempdir = string_copy((root / "tmp").c_str());
        workdir = nullptr;
        final_name = nullptr;
        used_final_name = false;
        dry_run = verbose = 0;
        warnings = 1;
        exit_status = 0;
        type = NUV_ARCHIVE;
        // The default settings that the first build case relies on: full paths, links, names and
        // options all on.
        archive_full = archive_links = archive_names = archive_options = 1;
        // With no type marked as kept, extracted members go to the temporary directory; a test
        // that wants them elsewhere sets the entry for their type.
        std::memset(keeps, 0, table_size);
        std::memset(keeps_aux, 0, table_size);
        std::memset(stops, 0, table_size);
        input_files = nullptr;
        opt_archive = opt_joiner = nullptr;
        process_archive_opt();  // forgets the named inputs of earlier tests
    }

    void TearDown() override {
        // Moves out before deleting, so that the process is not left in a directory that is gone.
        fs::current_path(old_cwd);
        fs::remove_all(root);
        saved.restore();
    }

    // Takes the words by value because it adds the null pointer that ends the list for
    // build_archive. Members come first; a "+" word starts the options to record.
    int build(const char* archive, std::vector<const char*> words) const {
        words.push_back(nullptr);
        return build_archive(archive, type, words.data());
    }

    // Splits, giving back the members and what was said on standard error.
    // What a split gives back, with what it said on standard error.
    struct split_outcome {
        int result;
        std::string err;
        std::vector<filename*> members;
    };

    split_outcome split(const char* archive) const {
        // Starts at null, so an archive that cannot be opened gives an empty vector.
        filename* members = nullptr;
        testing::internal::CaptureStderr();
        int result = split_archive(archive, type, &members);
        std::string err = testing::internal::GetCapturedStderr();
        // The records are returned on failure too, since members extracted before an error stay in
        // the list.
        return {result, err, records(members)};
    }

    // Everything under the test directory, as relative paths.
    std::set<std::string> tree() const {
        std::set<std::string> names;
        // Paths are taken relative to root, which leaves the random directory name out of the
        // comparison.
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.insert(fs::relative(e.path(), root).string());
        return names;
    }
};

// ---- building ----------------------------------------------------------------

struct build_case {
    // One build: the files are written first, then the archiver options are applied, then the
    // words are archived and the result is compared byte for byte.
    const char* what;
    std::vector<const char*> joiner;  // archiver options
    int type;
    // Path and content of each file to write. An empty list suits an archive that holds options
    // alone.
    std::vector<std::pair<const char*, std::string>> files;
    std::vector<const char*> words;
    std::string expected;  // "@" stands for the current directory and "/"
};

// Run in directory D, "> 1234567890 @x.b" becomes "> 1234567890 D/x.b". Each "@" is replaced, so a
// case cannot expect a literal one.
std::string expand_cwd(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '@' ? std::string(find_fullname("")) : std::string(1, c);
    return out;
}

// clang-format off
const std::vector<build_case> build_cases = {
    {"capsules with the default settings", {}, NUV_ARCHIVE,
     {{"x.j", capsule}, {"y.j", ""}}, {"x.j", "y.j"},
     "!NUV\n+ 12 x.j\n" + capsule + "+ 0 y.j\n-\n"},
    {"a member of exactly one chunk has no continuation", {}, NUV_ARCHIVE,
     {{"x.j", chunk_a}}, {"x.j"},
     "!NUV\n+ 5000 x.j\n" + chunk_a + "-\n"},
    {"one byte past a chunk is a continuation of 1", {}, NUV_ARCHIVE,
     {{"x.j", chunk_a + "b"}}, {"x.j"},
     "!NUV\n+ 5000 x.j\n" + chunk_a + "+ 1 +\nb-\n"},
    {"two full chunks", {}, NUV_ARCHIVE,
     {{"x.j", chunk_a + chunk_a}}, {"x.j"},
     "!NUV\n+ 5000 x.j\n" + chunk_a + "+ 5000 +\n" + chunk_a + "-\n"},
    {"options follow the end line; a second + is an option", {}, NUV_ARCHIVE,
     {{"x.j", "X"}}, {"x.j", "+", "-Yunix95", "+", "-g"},
     "!NUV\n+ 1 x.j\nX-\n-Yunix95\n+\n-g\n"},
    {"options without members", {}, NUV_ARCHIVE, {}, {"+", "-g"}, "!NUV\n-\n-g\n"},
    {"-no_options ends with the end line", {"-no_options"}, NUV_ARCHIVE,
     {{"x.j", "X"}}, {"x.j", "+", "-Yunix95"}, "!NUV\n+ 1 x.j\nX-\n"},
    {"-o after -no records options again", {"-no", "-o"}, NUV_ARCHIVE,
     {{"x.j", "X"}}, {"x.j", "+", "-g"}, "!NUV\n+ 1 x.j\nX-\n-g\n"},
    {"-no_names keeps only the suffix", {"-no_names"}, NUV_ARCHIVE,
     {{"dir/prog.j", "P"}, {"noext", "N"}, {"a.b.c", "C"}}, {"dir/prog.j", "noext", "a.b.c"},
     "!NUV\n+ 1 *.j\nP+ 1 *\nN+ 1 *.c\nC-\n"},
    {"-names after -nn records base names", {"-nn", "-n"}, NUV_ARCHIVE,
     {{"dir/prog.j", "P"}}, {"dir/prog.j"}, "!NUV\n+ 1 prog.j\nP-\n"},
    {"a NUV archive never links", {"-link"}, NUV_ARCHIVE,
     {{"x.j", "X"}}, {"x.j"}, "!NUV\n+ 1 x.j\nX-\n"},
    {"a joined file links with full paths and times", {}, BINARY_OBJ,
     {{"x.b", "B"}, {"x.k", "K"}}, {"x.b", "x.k"},
     "!NUV\n> 1234567890 @x.b\n> 1234567890 @x.k\n-\n"},
    {"-short links by the path as given", {"-short"}, BINARY_OBJ,
     {{"x.b", "B"}}, {"x.b", "+", "--2CS"}, "!NUV\n> 1234567890 x.b\n-\n--2CS\n"},
    {"-f after -s links by full path", {"-s", "-f"}, BINARY_OBJ,
     {{"x.b", "B"}}, {"x.b"}, "!NUV\n> 1234567890 @x.b\n-\n"},
    {"-copy copies a joined file's members", {"-copy"}, BINARY_OBJ,
     {{"x.b", "B"}, {"x.k", ""}}, {"x.b", "x.k"}, "!NUV\n+ 1 x.b\nB+ 0 x.k\n-\n"},
    {"-l after -c links again", {"-c", "-l"}, BINARY_OBJ,
     {{"x.b", "B"}}, {"x.b"}, "!NUV\n> 1234567890 @x.b\n-\n"},
};
// clang-format on

TEST_F(Archive, BuildsByteExactArchives) {
    // The continuation row traced: 5001 bytes give "+ 5000 x.j" with the first 5000, then "+ 1 +"
    // with the last "b", then the "-" end line. Exactly 5000 bytes give one header and no empty
    // continuation.
    for (const build_case& c : build_cases) {
        SCOPED_TRACE(c.what);
        // The option list is emptied once applied, but the settings it changed stay, so each case
        // has to start from the defaults again.
        archive_full = archive_links = archive_names = archive_options = 1;
        type = c.type;
        opt_joiner = words_of(c.joiner);
        process_archive_opt();
        for (const auto& [path, bytes] : c.files) {
            // A plain name has an empty parent path, which is no directory to create, so "." takes
            // its place.
            fs::create_directories(fs::path(path).parent_path().empty() ? "." : fs::path(path).parent_path());
            put(path, bytes);
        }
        EXPECT_EQ(build("out.ta", c.words), 0);
        EXPECT_EQ(slurp("out.ta"), expand_cwd(c.expected));
        EXPECT_EQ(exit_status, 0);
    }
}

TEST_F(Archive, ArchiverOptionsSetTheirSettingsAndEmptyTheList) {
    // Starts at 1 so that the change to 0 made by "-copy" can be seen: the option turns off links
    // for specs along with those in archives.
    link_specs = 1;
    opt_joiner = words_of({"-copy"});
    process_archive_opt();
    EXPECT_EQ(archive_links, 0);
    EXPECT_EQ(link_specs, 0);
    EXPECT_EQ(opt_joiner, nullptr);

    opt_joiner = words_of({"-l"});
    process_archive_opt();
    EXPECT_EQ(archive_links, 1);
    EXPECT_EQ(link_specs, 1);

    // Only whole words count: a prefix or a longer word is unknown.
    opt_joiner = words_of({"-cop", "-links", "-nn"});
    testing::internal::CaptureStderr();
    process_archive_opt();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("Warning: Unknown archiver option, -cop.\n"));
    EXPECT_THAT(err, HasSubstr("Warning: Unknown archiver option, -links.\n"));
    // Still 1 from the "-l" above, so "-cop" was not taken for "-copy".
    EXPECT_EQ(archive_links, 1);
    // "-nn" stands after two unknown words and still takes effect: a warning does not end the
    // list.
    EXPECT_EQ(archive_names, 0);
    // Unknown options only warn; the run still counts as a success.
    EXPECT_EQ(exit_status, 0);
}

TEST_F(Archive, BuildFailuresAreReported) {
    put("x.j", capsule);
    testing::internal::CaptureStderr();
    // The good file stands on both sides of the missing one. A build that carried on after the
    // error would store x.j twice, which the comparison below would show.
    EXPECT_EQ(build("a.ta", {"x.j", "missing.j", "x.j"}), 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Error: Can't open missing.j for archiving.\n"));
    // What was written before the failure stays for the caller to remove.
    EXPECT_EQ(slurp("a.ta"), "!NUV\n+ 12 x.j\n" + capsule);
    EXPECT_EQ(exit_status, 1);

    // Here the archive itself cannot be created, because its directory does not exist; the member
    // is fine.
    testing::internal::CaptureStderr();
    EXPECT_EQ(build("nodir/a.ta", {"x.j"}), 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Error: Can't open output archive, nodir/a.ta.\n"));

    // A directory opens for reading but yields nothing: it must not be
    // recorded as an empty member.
    fs::create_directory("d.j");
    testing::internal::CaptureStderr();
    EXPECT_EQ(build("b.ta", {"d.j"}), 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Error: Can't read d.j for archiving.\n"));
}

TEST_F(Archive, NamesTheSplitterWouldMisreadAreRefused) {
    // A base name "+" reads back as a continuation, a newline as two lines.
    fs::create_directory("sub");
    // With base names recorded, "sub/+" would give the header "+ 1 +", the same text as a
    // continuation of one byte. The second name would break its header after "odd".
    for (const char* path : {"sub/+", "odd\nname.j"}) {
        SCOPED_TRACE(path);
        put(path, "X");
        testing::internal::CaptureStderr();
        EXPECT_EQ(build("a.ta", {path}), 1);
        EXPECT_THAT(testing::internal::GetCapturedStderr(),
                    HasSubstr(std::string("Can't record the name of ") + path + " in archive a.ta"));
    }
}

TEST_F(Archive, FullDiskIsAWriteError) {
    // The device is a Linux feature: it can be opened, but a write to it fails for lack of space.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    put("x.j", capsule);
    testing::internal::CaptureStderr();
    // The whole archive is 31 bytes, few enough to sit in a stdio buffer, so the error may come up
    // as late as the final flush and must still be reported.
    EXPECT_EQ(build("/dev/full", {"x.j", "+", "-g"}), 1);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("Error: Write error in archive /dev/full.\n"));
}

TEST_F(Archive, DryRunBuildWritesNothing) {
    dry_run = 1;
    // Succeeds although missing.j does not exist, so a dry run does not depend on its members
    // being there.
    EXPECT_EQ(build("a.ta", {"missing.j"}), 0);
    EXPECT_FALSE(fs::exists("a.ta"));
}

TEST_F(Archive, VerboseBuildNamesEachWord) {
    verbose = 1;
    put("x.j", "X");
    put("y.b", "Y");
    testing::internal::CaptureStdout();
    EXPECT_EQ(build("a.ta", {"x.j", "+", "-g"}), 0);
    // The type changes between the two builds: a joined file links its member by default, hence
    // the "(link)" in the last message, while the archive before it copies.
    type = BINARY_OBJ;
    EXPECT_EQ(build("b.o", {"y.b"}), 0);
    // The "+" between members and options gets no message of its own.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "... archive file x.j\n... archive option -g\n... archive file y.b (link)\n");
}

// ---- splitting -------------------------------------------------------------------

TEST_F(Archive, SplitRestoresEveryMemberTypedByItsName) {
    // 5001 bytes, so the splitter has to join a chunk and its continuation into one file.
    const std::string big = chunk_a + "b";
    put("x.j", capsule);
    put("y.j", "");
    put("big.j", big);
    put("z.s", "asm");
    ASSERT_EQ(build("a.ta", {"x.j", "y.j", "big.j", "z.s"}), 0);
    fs::create_directory("other");
    // The archive is moved away from the files it was built from, which shows that the members
    // land in the temporary directory and not beside the archive.
    fs::rename("a.ta", "other/a.ta");

    auto [result, err, members] = split("other/a.ta");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    // Stops the test on a wrong count, since the loop below indexes want by the number of members.
    ASSERT_EQ(members.size(), 4u);
    const std::string tmp = tempdir;
    struct expect {
        std::string name;
        int type;
        std::string bytes;
    };
    const expect want[] = {{tmp + "/x.j", INDEP_CAPSULE, capsule},
                           {tmp + "/y.j", INDEP_CAPSULE, ""},
                           {tmp + "/big.j", INDEP_CAPSULE, big},
                           {tmp + "/z.s", AS_SOURCE, "asm"}};
    for (std::size_t i = 0; i < members.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(members[i]->name, want[i].name);
        EXPECT_EQ(members[i]->type, want[i].type);
        // TEMP_FILE goes with a file in the temporary directory; a member written to the work
        // directory is an OUTPUT_FILE instead.
        EXPECT_EQ(members[i]->storage, TEMP_FILE);
        EXPECT_EQ(members[i]->members, nullptr);
        EXPECT_EQ(slurp(members[i]->name), want[i].bytes);
    }
    // The members of a NUV archive are separate inputs.
    EXPECT_NE(members[0]->uniq, members[1]->uniq);
}

TEST_F(Archive, KeptMembersGoToTheWorkDirectory) {
    // Marking the type as kept is what sends its members to workdir. The same archive with the
    // entry at 0 would put x.j in the temporary directory.
    keeps[INDEP_CAPSULE] = 1;
    fs::create_directory("work");
    workdir = "work";
    put("a.ta", "!NUV\n+ 1 x.j\nX-\n");
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_STREQ(members[0]->name, "work/x.j");
    EXPECT_EQ(members[0]->storage, OUTPUT_FILE);
    EXPECT_EQ(slurp("work/x.j"), "X");
}

TEST_F(Archive, StarNamesGetMadeUpNames) {
    // A bare "*" carries no suffix and is typed as a capsule in this kind of archive; "*.s" gets
    // its type from the suffix.
    put("a.ta", "!NUV\n+ 1 *\nA+ 1 *.s\nB-\n");
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(members.size(), 2u);
    const std::string tmp = tempdir;
    EXPECT_EQ(members[0]->type, INDEP_CAPSULE);
    // The pattern has to match the whole name. The directory can be used as pattern text because
    // it holds only letters, digits, slashes and hyphens, which stand for themselves.
    EXPECT_THAT(members[0]->name, MatchesRegex(tmp + "/_wyc[0-9]{4}\\.j"));
    EXPECT_EQ(members[1]->type, AS_SOURCE);
    EXPECT_THAT(members[1]->name, MatchesRegex(tmp + "/_wyc[0-9]{4}\\.s"));
    // Made-up names must differ within one archive, or the second member would overwrite the
    // first.
    EXPECT_STRNE(members[0]->name, members[1]->name);
    EXPECT_EQ(slurp(members[0]->name), "A");
    EXPECT_EQ(slurp(members[1]->name), "B");
}

TEST_F(Archive, NoNamesRoundTripThroughMadeUpNames) {
    opt_joiner = words_of({"-no_names"});
    process_archive_opt();
    fs::create_directory("dir");
    put("dir/prog.j", "P");
    // The archive holds "+ 1 *.j", so neither "dir" nor "prog" can come back; the suffix is all
    // that is left to type the member by.
    ASSERT_EQ(build("a.ta", {"dir/prog.j"}), 0);
    auto [result, err, members] = split("a.ta");
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0]->type, INDEP_CAPSULE);
    EXPECT_THAT(members[0]->name, MatchesRegex(std::string(tempdir) + "/_wyc[0-9]{4}\\.j"));
    EXPECT_EQ(slurp(members[0]->name), "P");
}

TEST_F(Archive, RecordedOptionsAreAppliedAndRecordedAgain) {
    // Both settings start at 0, so the values checked below can only come from the recorded
    // options.
    flag_diag = 0;
    allow_specs = 0;
    opt_archive = words_of({"-Yunix95"});
    // Empty option lines are skipped, and so is one empty up to a NUL; the
    // last line needs no newline.
    put("a.ta", std::string("!NUV\n+ 1 x.j\nX-\n-g\n\n\0-v\n--2CS", 29));
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(flag_diag, 1);
    EXPECT_EQ(allow_specs, 2);
    // Recorded options go behind those already in the list, and the "-v" that follows the NUL is
    // not among them.
    EXPECT_EQ(items(opt_archive), (std::vector<std::string>{"-Yunix95", "-g", "--2CS"}));
}

TEST_F(Archive, AnArchiveEndingAtTheEndLineHasNoOptions) {
    // The list starts with one word, so the test can tell "nothing added" from "list emptied".
    opt_archive = words_of({"-Yunix95"});
    put("a.ta", "!NUV\n-\n");
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(members.empty());
    EXPECT_EQ(items(opt_archive), std::vector<std::string>{"-Yunix95"});
}

TEST_F(Archive, DryRunSplitSkipsTheDataAndWritesNothing) {
    dry_run = 1;
    // x.j comes in two pieces, of 3 and 2 bytes. Both must be skipped exactly, or the header of
    // y.j would be read from the wrong place.
    put("a.ta", "!NUV\n+ 3 x.j\nabc+ 2 +\nde+ 1 y.j\nf-\n");
    const auto before = tree();
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    ASSERT_EQ(members.size(), 2u);
    // The records carry the names a real split would use, although no such file is written.
    EXPECT_EQ(std::string(members[1]->name), std::string(tempdir) + "/y.j");
    // Compares the whole tree, so a stray file would show wherever it lay under root.
    EXPECT_EQ(tree(), before);
}

TEST_F(Archive, VerboseSplitNamesEachFile) {
    verbose = 1;
    put("lib.k", "K");
    // One entry of each sort: a copied member, a link and an option, named in the order in which
    // they are read.
    put("a.ta", "!NUV\n+ 1 x.j\nX> 0 lib.k\n-\n-g\n");
    type = BINARY_OBJ;
    testing::internal::CaptureStdout();
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "... extract file " + std::string(tempdir) +
                  "/x.j\n... extract file lib.k (link)\n... extract option -g\n");
}

TEST_F(Archive, LinkEntriesNameTheFileItself) {
    struct link_case {
        const char* what;
        std::string time;
        bool warns;
    };
    // lib.k is stamped with member_time, so the recorded times are equal, one second off and 0. A
    // recorded 0 means the time is not known and is not compared.
    const link_case cases[] = {
        {"unchanged", std::to_string(member_time), false},
        {"modified since", std::to_string(member_time - 1), true},
        {"time unknown", "0", false},
    };
    put("lib.k", "K");
    for (const link_case& c : cases) {
        SCOPED_TRACE(c.what);
        put("a.ta", "!NUV\n> " + c.time + " lib.k\n-\n");
        auto [result, err, members] = split("a.ta");
        EXPECT_EQ(result, 0);
        ASSERT_EQ(members.size(), 1u);
        EXPECT_STREQ(members[0]->name, "lib.k");
        EXPECT_EQ(members[0]->type, C_SPEC);
        // PRESERVED_FILE sets a linked file apart from extracted ones: the record names the
        // original itself, not a copy.
        EXPECT_EQ(members[0]->storage, PRESERVED_FILE);
        // Compares "the warning is there" with what the case expects, so a warning that should not
        // appear fails the test too.
        EXPECT_EQ(err.find("Warning: Date stamp on file lib.k has changed.\n") != std::string::npos, c.warns);
        // A changed date is a warning, not an error.
        EXPECT_EQ(exit_status, 0);
    }
    EXPECT_EQ(slurp("lib.k"), "K");
}

TEST_F(Archive, MembersOfAJoinedFileShareOneNumber) {
    put("lib.k", "K");
    // Two copied members and one link, to show that a link shares the number as well.
    const std::string bytes = "!NUV\n+ 1 x.b\nB+ 1 x.k\nK> 0 lib.k\n-\n";
    put("x.o", bytes);
    type = BINARY_OBJ;
    auto [result, err, members] = split("x.o");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0]->type, BINARY_OBJ);  // suffix b is no type of its own
    EXPECT_EQ(members[1]->type, C_SPEC);
    // In a joined file the members are parts of one input. In a NUV archive the same check finds
    // different numbers.
    EXPECT_EQ(members[1]->uniq, members[0]->uniq);
    EXPECT_EQ(members[2]->uniq, members[0]->uniq);
    EXPECT_EQ(slurp("x.o"), bytes);
}

// The joined object x.o holds a member x.o: it is extracted to the temporary
// directory and may replace the archive only once the archive is closed.
class OwnName : public Archive {
protected:
    // The x.o inside is the 6 bytes "OBJECT" and x.k the 4 bytes "SPEC", so reading x.k correctly
    // after x.o shows that the archive was not overwritten while still open.
    const std::string bytes = "!NUV\n+ 6 x.o\nOBJECT+ 4 x.k\nSPEC-\n";
    // A member of the fixture because input_files points to it for the whole test; the braces
    // leave its next link null.
    filename named{};

    void SetUp() override {
        // Comes first because the base version resets the type, the keep tables and input_files,
        // which are set below.
        Archive::SetUp();
        type = BINARY_OBJ;
        // Sets keeps alone. The tests that want the object itself moved out of the temporary
        // directory set keeps_aux too.
        keeps[BINARY_OBJ] = 1;
        put("x.o", bytes);
        named.name = "x.o";
        named.type = BINARY_OBJ;
        named.storage = INPUT_FILE;
        input_files = &named;
    }
};

TEST_F(OwnName, StaysInTheTemporaryDirectoryUnlessKept) {
    auto [result, err, members] = split("x.o");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    ASSERT_EQ(members.size(), 2u);
    // keeps alone does not move the member: one with the archive's own name goes to the work
    // directory only when keeps_aux is set too.
    EXPECT_EQ(std::string(members[0]->name), std::string(tempdir) + "/x.o");
    EXPECT_EQ(members[0]->storage, TEMP_FILE);
    EXPECT_EQ(members[0]->members, nullptr);
    EXPECT_EQ(slurp(members[0]->name), "OBJECT");
    EXPECT_EQ(slurp(members[1]->name), "SPEC");
    EXPECT_EQ(slurp("x.o"), bytes);
}

// Given on the command line, the archive is the user's file: the kept member
// takes a name of its own, and the archive stays as it was.
TEST_F(OwnName, KeptBesideANamedArchive) {
    keeps_aux[BINARY_OBJ] = 1;
    auto [result, err, members] = split("x.o");
    EXPECT_EQ(result, 0);
    EXPECT_THAT(err, HasSubstr("Renaming extracted file x.o to x.o+ to avoid clash with input"));
    ASSERT_EQ(members.size(), 2u);
    EXPECT_STREQ(members[0]->name, "x.o+");
    EXPECT_EQ(members[0]->storage, OUTPUT_FILE);
    EXPECT_EQ(members[0]->members, nullptr);
    EXPECT_EQ(slurp("x.o+"), "OBJECT");
    EXPECT_EQ(slurp("x.o"), bytes);
    EXPECT_EQ(slurp(members[1]->name), "SPEC");
    // The member was moved, not copied, so nothing is left under its temporary name.
    EXPECT_FALSE(fs::exists(std::string(tempdir) + "/x.o"));
}

TEST_F(OwnName, ReplacesAnArchiveThatIsNoNamedInputOnlyOnceClosed) {
    // With no named inputs the archive is not the user's own file, so the member may take its name
    // and no "+" is added.
    input_files = nullptr;
    keeps_aux[BINARY_OBJ] = 1;
    auto [result, err, members] = split("x.o");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(err, "");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_STREQ(members[0]->name, "x.o");
    EXPECT_EQ(members[0]->storage, OUTPUT_FILE);
    EXPECT_EQ(members[0]->members, nullptr);
    EXPECT_EQ(slurp("x.o"), "OBJECT");
    // Read in full: the member after it came out whole.
    EXPECT_EQ(slurp(members[1]->name), "SPEC");
    EXPECT_FALSE(fs::exists(std::string(tempdir) + "/x.o"));
}

TEST_F(OwnName, AFailedRenameFailsTheSplit) {
    keeps_aux[BINARY_OBJ] = 1;
    // The directory does not exist, so the member can be extracted to the temporary directory but
    // not moved from there.
    workdir = "nodir";
    auto [result, err, members] = split("x.o");
    EXPECT_EQ(result, 1);
    EXPECT_THAT(err, HasSubstr("Can't rename"));
    // The failure does not cost the caller the records: both members are still listed.
    ASSERT_EQ(members.size(), 2u);
    // The record keeps the temporary name and storage, because that is where the file still is
    // after the failed move.
    EXPECT_EQ(std::string(members[0]->name), std::string(tempdir) + "/x.o");
    EXPECT_EQ(members[0]->storage, TEMP_FILE);
    EXPECT_EQ(members[0]->members, nullptr);
    EXPECT_EQ(slurp("x.o"), bytes);
}

TEST_F(Archive, AMemberNeverOverwritesANamedInput) {
    keeps[BINARY_OBJ] = 1;  // objects are written to the work directory
    // An input with the same name as the member. No workdir is set, so a kept y.o would otherwise
    // land right on it.
    put("y.o", "OLD");
    filename named{};
    named.name = "y.o";
    named.storage = INPUT_FILE;
    input_files = &named;
    put("z.ta", "!NUV\n+ 3 y.o\nNEW-\n");
    auto [result, err, members] = split("z.ta");
    EXPECT_EQ(result, 0);
    EXPECT_THAT(err, HasSubstr("Warning: Renaming extracted file y.o to y.o+ to avoid clash with input.\n"));
    ASSERT_EQ(members.size(), 1u);
    // The clash is settled by adding "+" to the member's name, and the record carries the new
    // name, so later steps find the right file.
    EXPECT_STREQ(members[0]->name, "y.o+");
    EXPECT_EQ(slurp("y.o"), "OLD");
    EXPECT_EQ(slurp("y.o+"), "NEW");
}

// The graph relinks input records as it goes: the named inputs are those
// the command line left when the archiver options were settled.
TEST_F(Archive, NamedInputsAreThoseOfTheCommandLine) {
    keeps[BINARY_OBJ] = 1;
    put("w.o", "OLD");
    put("y.o", "OLD");
    filename w{}, y{};
    w.name = "w.o";
    w.storage = INPUT_FILE;
    w.next = &y;
    y.name = "y.o";
    y.storage = INPUT_FILE;
    input_files = &w;
    // Takes note of both inputs while the chain is whole.
    note_named_inputs(input_files);
    // From here only w.o can be reached through input_files, so the "+" on y.o below shows that
    // the noted inputs are used and not the current chain.
    w.next = nullptr;  // as a pass leaves it
    put("z.ta", "!NUV\n+ 3 w.o\nNEW+ 3 y.o\nNEW-\n");
    auto [result, err, members] = split("z.ta");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_STREQ(members[0]->name, "w.o+");
    EXPECT_STREQ(members[1]->name, "y.o+");
    EXPECT_EQ(slurp("w.o"), "OLD");
    EXPECT_EQ(slurp("y.o"), "OLD");
    // The noted inputs are w and y, which end with this test, so they are forgotten here.
    note_named_inputs(nullptr);
}

// Hostile names are cut to their last component: nothing lands outside the
// temporary directory.
TEST_F(Archive, DirectoryPartsOfMemberNamesAreDropped) {
    // Joined to the temporary directory as it stands, the first name would climb out above root.
    // The second is an absolute path, and both must shrink to their last part.
    put("a.ta", "!NUV\n+ 1 ../../evil.j\nE+ 1 /abs/dir/x.j\nX-\n");
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(result, 0);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(std::string(members[0]->name), std::string(tempdir) + "/evil.j");
    EXPECT_EQ(std::string(members[1]->name), std::string(tempdir) + "/x.j");
    // The exact set of paths: both members are in tmp, and no directory was made for the parts
    // that were dropped.
    EXPECT_EQ(tree(), (std::set<std::string>{"a.ta", "tmp", "tmp/evil.j", "tmp/x.j"}));
}

// A text that must be refused and the error expected for it. The cases run from the first line
// through headers and names to the member data.
struct bad_archive {
    const char* what;
    // Cases with a NUL inside give their length, such as 18 for the NUL in a member name, or the
    // text would stop at that byte.
    std::string bytes;
    const char* message;  // completed by " bad.ta."
};

// clang-format off
const std::vector<bad_archive> bad_archives = {
    {"empty file", "", "Illegal input archive,"},
    {"magic without newline", "!NUV", "Illegal input archive,"},
    {"magic with carriage return", "!NUV\r\n-\n", "Illegal input archive,"},
    {"binary garbage", std::string("\x7f" "ELF\0\1\2\n", 8), "Illegal input archive,"},
    {"magic line only", "!NUV\n", "Premature end of archive"},
    {"header without newline at the end", "!NUV\n+ 0 x.j", "Premature end of archive"},
    {"no end line", "!NUV\n+ 1 x.j\nX", "Premature end of archive"},
    {"letter in LENGTH", "!NUV\n+ 1x x.j\nX-\n", "Illegal file length specifier in archive"},
    {"sign in LENGTH", "!NUV\n+ -1 x.j\n-\n", "Illegal file length specifier in archive"},
    {"empty LENGTH", "!NUV\n+  x.j\n-\n", "Illegal file length specifier in archive"},
    {"LENGTH ends the line", "!NUV\n+ 12\n-\n", "Illegal file length specifier in archive"},
    {"LENGTH overflows", "!NUV\n+ 99999999999999999999 x.j\n-\n",
     "Illegal file length specifier in archive"},
    {"continuation first", "!NUV\n+ 0 +\n-\n", "Illegal file continuation in archive"},
    {"continuation after a link", "!NUV\n> 0 /lib.k\n+ 0 +\n-\n",
     "Illegal file continuation in archive"},
    {"letter in TIME", "!NUV\n> 1x /lib.k\n-\n", "Illegal link information in archive"},
    {"TIME overflows", "!NUV\n> 99999999999999999999 /lib.k\n-\n",
     "Illegal link information in archive"},
    {"link without path", "!NUV\n> 0 \n-\n", "Illegal link information in archive"},
    {"unknown entry", "!NUV\n* 0 x.j\n-\n", "Illegal file description in archive"},
    {"header without blank", "!NUV\n+0 x.j\n-\n", "Illegal file description in archive"},
    {"end line without newline", "!NUV\n-", "Illegal file description in archive"},
    {"empty member name", "!NUV\n+ 0 \n-\n", "Illegal member name in archive"},
    {"member name .", "!NUV\n+ 0 .\n-\n", "Illegal member name in archive"},
    {"member name ..", "!NUV\n+ 0 ..\n-\n", "Illegal member name in archive"},
    {"member name ending in /", "!NUV\n+ 0 dir/\n-\n", "Illegal member name in archive"},
    {"member name ../..", "!NUV\n+ 0 ../..\n-\n", "Illegal member name in archive"},
    {"NUL in member name", std::string("!NUV\n+ 0 a\0/b.j\n-\n", 18), "Illegal member name in archive"},
    {"header past every line buffer", "!NUV\n+ 0 " + std::string(2 << 20, 'n') + "\n-\n",
     "Line too long in archive"},
    {"LENGTH past the end of the file", "!NUV\n+ 10 x.j\nabc", "Read error in archive"},
    {"LENGTH as big as it gets", "!NUV\n+ 9223372036854775807 x.j\nabc", "Read error in archive"},
    {"continuation past the end", "!NUV\n+ 1 x.j\nX+ 5 +\nab", "Read error in archive"},
};
// clang-format on

TEST_F(Archive, MalformedArchivesAreRefused) {
    // Two large lengths differ in where they fail. 99999999999999999999 does not fit in 64 bits
    // and is refused as a number; 9223372036854775807, the largest signed 64-bit value, is read as
    // a length and fails when the data run out after "abc".
    for (const bad_archive& c : bad_archives) {
        SCOPED_TRACE(c.what);
        // The case before leaves this at 1, which would hide a split that failed to set it.
        exit_status = 0;
        put("bad.ta", c.bytes);
        auto [result, err, members] = split("bad.ta");
        EXPECT_EQ(result, 1);
        EXPECT_EQ(exit_status, 1);
        EXPECT_THAT(err, HasSubstr(std::string("Error: ") + c.message + " bad.ta.\n"));
        // A member begun before the error may remain, but only below tmp. rfind with position 0
        // tests for a prefix.
        for (const std::string& name : tree())
            EXPECT_TRUE(name == "bad.ta" || name == "tmp" || name.rfind("tmp/", 0) == 0) << name;
        // Clears what the case left behind. The directory is made again at once because tempdir
        // still names it for the next case.
        fs::remove_all("tmp");
        fs::create_directory("tmp");
    }
}

TEST_F(Archive, MembersReadBeforeAnErrorStay) {
    // The first member is complete; the bad length "1x" comes in the header after it.
    put("a.ta", "!NUV\n+ 2 x.j\nab+ 1x y.j\n");
    auto [result, err, members] = split("a.ta");
    EXPECT_EQ(result, 1);
    EXPECT_THAT(err, HasSubstr("Illegal file length specifier in archive a.ta"));
    // The caller gets x.j in the list although the split failed, so its file is still accounted
    // for.
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(slurp(members[0]->name), "ab");
}

TEST_F(Archive, AMissingArchiveCannotBeOpened) {
    auto [result, err, members] = split("missing.ta");
    EXPECT_EQ(result, 1);
    EXPECT_THAT(err, HasSubstr("Error: Can't open input archive, missing.ta.\n"));
    // No header was read, so there is no record either.
    EXPECT_TRUE(members.empty());
}

TEST_F(Archive, IsArchiveReadsOnlyTheFirstLine) {
    struct first_line {
        std::string bytes;
        bool archive;
    };
    // "!NUV" needs its newline to count, and "!NUVX" shows that a matching start is not enough.
    // The first case is accepted although a split would find it ends too early: this check does
    // not promise a well-formed archive. The last literal is in two parts because "E" is a hex
    // digit and would be read as part of the escape.
    const first_line cases[] = {
        {"!NUV\n", true},
        {"!NUV\n+ 0 x.j\n-\n", true},
        {"!NUV", false},
        {"!NUVX\n", false},
        {"!NU\n", false},
        {"", false},
        {"\x7f"
         "ELF",
         false},
    };
    for (const first_line& c : cases) {
        SCOPED_TRACE(c.bytes);
        put("f.o", c.bytes);
        EXPECT_EQ(is_archive("f.o"), c.archive);
    }
    // A file that cannot be opened is simply no archive.
    EXPECT_FALSE(is_archive("missing.o"));
}

}  // namespace
