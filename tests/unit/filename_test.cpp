// File typing by suffix, the type letters and suffixes, and the naming of
// every file the driver makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "support.h"

#include "driver/main.h"
#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"
#include "tools/startup.h"

namespace {

// Saves and restores every global that typing and naming read or write.
class Naming : public ::testing::Test {
protected:
    // Naming depends on many globals, so each test starts with no output name, no work directory,
    // and no mode switched on.
    void SetUp() override {
        // The values are assigned by position and must follow the member order of the struct
        // behind saved_.
        saved_ = {final_name,    workdir,         tempdir,      tokdef_name, verbose,
                  make_up_names, make_archive,    make_complex, make_pretty, use_sparc_cc,
                  use_system_cc, used_final_name, option_next,  exit_status, warnings};
        std::memcpy(keeps_, keeps, sizeof keeps_);
        std::memcpy(stops_, stops, sizeof stops_);
        final_name = workdir = tokdef_name = nullptr;
        // The tests compare names made from this path as text, so the directory does not have to
        // exist.
        tempdir = "/tmp/wycT";
        verbose = make_up_names = make_archive = make_complex = make_pretty = 0;
        use_sparc_cc = use_system_cc = 0;
        used_final_name = false;
        option_next = 0;
        warnings = 1;
    }
    void TearDown() override {
        final_name = saved_.final_name;
        workdir = saved_.workdir;
        tempdir = saved_.tempdir;
        tokdef_name = saved_.tokdef_name;
        verbose = saved_.verbose;
        make_up_names = saved_.make_up_names;
        make_archive = saved_.make_archive;
        make_complex = saved_.make_complex;
        make_pretty = saved_.make_pretty;
        use_sparc_cc = saved_.use_sparc_cc;
        use_system_cc = saved_.use_system_cc;
        used_final_name = saved_.used_final_name;
        option_next = saved_.option_next;
        exit_status = saved_.exit_status;
        warnings = saved_.warnings;
        std::memcpy(keeps, keeps_, sizeof keeps_);
        std::memcpy(stops, stops_, sizeof stops_);
    }

    // The number n of a made-up name prefix + "_wyc" + four digits + "." +
    // suffix, or -1 for any other name.
    static int made_up_number(const char* name, const std::string& prefix, const std::string& suffix) {
        // For "/tmp/wycT/_wyc0012.t" with prefix "/tmp/wycT/" and suffix "t" the head has 14
        // characters and the tail 2, so the length must be 20 and the result is 12. The length is
        // tested first, which keeps the later substr and compare inside the string.
        std::string s = name;
        std::string head = prefix + "_wyc";
        std::string tail = "." + suffix;
        if (s.size() != head.size() + 4 + tail.size() || s.rfind(head, 0) != 0 ||
            s.compare(s.size() - tail.size(), tail.size(), tail) != 0)
            return -1;
        std::string digits = s.substr(head.size(), 4);
        // stoi would accept a sign or leading blanks, so anything but digits is refused before it
        // is called.
        if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
        return std::stoi(digits);
    }

    // A named source file as the option interpreter would record it.
    static filename* source(const char* path) { return find_filename(path, UNKNOWN_TYPE); }

private:
    struct {
        const char *final_name, *workdir, *tempdir, *tokdef_name;
        int verbose, make_up_names, make_archive, make_complex, make_pretty;
        int use_sparc_cc, use_system_cc;
        bool used_final_name;
        int option_next, exit_status, warnings;
    } saved_{};
    unsigned char keeps_[table_size]{};
    unsigned char stops_[table_size]{};
};

// The suffix starts at the last dot after the last slash: a.b.c has base a.b, and the dot in
// d.ir/x does not count. One trailing + is accepted where the table shows it, but c++ is not a
// known suffix. Unknown or absent suffixes give an object, and .profile has an empty base.
TEST_F(Naming, NamedInputsAreTypedBySuffix) {
    // clang-format off
    struct {
        const char* path;
        int type;
        const char* base;
    } cases[] = {
        {"x.c", C_SOURCE, "x"},          {"x.c+", C_SOURCE, "x"},
        {"dir/x.c", C_SOURCE, "x"},      {"x.i", PREPROC_C, "x"},
        {"x.j", INDEP_CAPSULE, "x"},     {"x.j+", INDEP_CAPSULE, "x"},
        {"x.t", DEP_CAPSULE, "x"},       {"x.s", AS_SOURCE, "x"},
        {"x.o", BINARY_OBJ, "x"},        {"x.p", NOTATION_TEXT, "x"},
        {"x.k", C_SPEC, "x"},            {"x.e+", ERROR_FILE, "x"},
        {"x.pl", PL_SOURCE, "x"},        {"lib.ta", NUV_ARCHIVE, "lib"},
        // Option letters are no suffixes: these are objects for the linker.
        {"x.P", BINARY_OBJ, "x"},        {"x.A", BINARY_OBJ, "x"},
        {"x.G", BINARY_OBJ, "x"},        {"x.h", BINARY_OBJ, "x"},
        {"x.cc", BINARY_OBJ, "x"},       {"x.tar", BINARY_OBJ, "x"},
        {"x.c++", BINARY_OBJ, "x"},      {"x", BINARY_OBJ, "x"},
        {".profile", BINARY_OBJ, ""},    {"x.", BINARY_OBJ, "x"},
        {"a.b.c", C_SOURCE, "a.b"},      {"d.ir/x", BINARY_OBJ, "x"},
        {"/abs/d.c/y.s", AS_SOURCE, "y"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        filename* f = source(c.path);
        EXPECT_EQ(f->type, c.type);
        EXPECT_STREQ(f->base, c.base);
        EXPECT_EQ(f->name, c.path);  // the name is the path itself, not a copy
        EXPECT_EQ(f->storage, INPUT_FILE);
        EXPECT_FALSE(f->final);
        EXPECT_EQ(f->beside, nullptr);
        EXPECT_EQ(f->members, nullptr);
        EXPECT_EQ(f->next, nullptr);
    }
}

// A type other than UNKNOWN_TYPE overrides the suffix, but the directory and the suffix are still
// cut off to form the base.
TEST_F(Naming, AForcedTypeIgnoresTheSuffixButNotTheBase) {
    filename* f = find_filename("dir/x.c", BINARY_OBJ);
    EXPECT_EQ(f->type, BINARY_OBJ);
    EXPECT_STREQ(f->base, "x");
}

TEST_F(Naming, EachInputGetsANewNumberAndIsCounted) {
    int count = no_input_files;
    filename* a = source("a.c");
    filename* b = source("b.c");
    EXPECT_EQ(b->uniq, a->uniq + 1);
    EXPECT_EQ(no_input_files, count + 2);
}

// option_next marks the next record as an option and is cleared by that call. So -lm leaves the
// count alone, and y.o right after it is an ordinary input again and adds one.
TEST_F(Naming, AnOptionInTheInputListIsNotCountedAndTheFlagIsOneShot) {
    int count = no_input_files;
    option_next = 1;
    filename* l = source("-lm");
    EXPECT_EQ(l->storage, INPUT_OPTION);
    EXPECT_EQ(option_next, 0);
    EXPECT_EQ(no_input_files, count);
    EXPECT_EQ(source("y.o")->storage, INPUT_FILE);
    EXPECT_EQ(no_input_files, count + 1);
}

// The flag changes the answer for some letters: A is an archive with 0 but an object with 1. With
// 1 an unknown letter such as z also gives an object, while with 0 it is the warning tested next.
TEST_F(Naming, TypeLetters) {
    struct {
        int letter, flag, type;
    } cases[] = {
        {'c', 0, C_SOURCE},    {'i', 1, PREPROC_C},   {'j', 0, INDEP_CAPSULE}, {'t', 1, DEP_CAPSULE},
        {'s', 0, AS_SOURCE},   {'o', 0, BINARY_OBJ},  {'p', 0, NOTATION_TEXT}, {'k', 1, C_SPEC},
        {'e', 0, ERROR_FILE},  {'A', 0, NUV_ARCHIVE}, {'G', 0, MIPS_G_FILE},   {'P', 0, PL_SOURCE},
        {'T', 0, MIPS_T_FILE}, {'a', 0, ALL_TYPES},   {'h', 0, STARTUP_FILE},  {'A', 1, BINARY_OBJ},
        {'a', 1, BINARY_OBJ},  {'z', 1, BINARY_OBJ},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<char>(c.letter));
        EXPECT_EQ(find_type(c.letter, c.flag), c.type);
    }
}

TEST_F(Naming, AnUnknownLetterIsAWarningAndTheUnknownType) {
    exit_status = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(find_type('z', 0), UNKNOWN_TYPE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning: Unknown file type, z."), std::string::npos);
    EXPECT_EQ(exit_status, 0);
}

TEST_F(Naming, SuffixesOfMadeFiles) {
    struct {
        int type;
        const char* suffix;
    } cases[] = {
        {C_SOURCE, "c"},   {PREPROC_C, "i"},     {INDEP_CAPSULE, "j"},       {DEP_CAPSULE, "t"},    {AS_SOURCE, "s"},
        {BINARY_OBJ, "o"}, {NOTATION_TEXT, "p"}, {PL_SOURCE, "P"},           {MIPS_G_FILE, "G"},    {MIPS_T_FILE, "T"},
        {C_SPEC, "k"},     {ERROR_FILE, "e"},    {INDEP_CAPSULE_PLUS, "j+"}, {RAW_BINARY_OBJ, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_STREQ(file_suffix(c.type), c.suffix);
    }
    // The assignments add up. With both settings at 0, or sparc at 1, the suffix is b; system at 2
    // turns it into .o; sparc at 2 takes precedence and gives b again.
    use_sparc_cc = 1;
    EXPECT_STREQ(file_suffix(RAW_BINARY_OBJ), "b");
    use_system_cc = 2;
    EXPECT_STREQ(file_suffix(RAW_BINARY_OBJ), ".o");
    use_sparc_cc = 2;
    EXPECT_STREQ(file_suffix(RAW_BINARY_OBJ), "b");
}

TEST_F(Naming, ATypeWithoutSuffixIsASeriousErrorAndGivesO) {
    // Besides types that have no suffix, the list has numbers that belong to no made file, 21 and
    // -1, which must not be used to index past a table. The int{} wrappers give the list a single
    // element type.
    for (int type : {int{EXECUTABLE}, int{NUV_ARCHIVE}, int{STARTUP_FILE}, int{UNKNOWN_TYPE}, int{PROGRAM_SPEC}, 21,
                     int{ALL_TYPES}, -1}) {
        SCOPED_TRACE(type);
        exit_status = 0;
        testing::internal::CaptureStderr();
        EXPECT_STREQ(file_suffix(type), "o");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Illegal file type."), std::string::npos);
        EXPECT_EQ(exit_status, 1);
    }
}

// A type that is not kept is temporary. A kept one is an output if the run stops there and a
// preserved intermediate if it goes on. The last case uses 2 and 2 to show that any nonzero value
// counts, not just 1.
TEST_F(Naming, StorageByKeepsAndStops) {
    keeps[AS_SOURCE] = 0;
    stops[AS_SOURCE] = 1;
    EXPECT_EQ(where(AS_SOURCE), TEMP_FILE);
    keeps[AS_SOURCE] = 1;
    EXPECT_EQ(where(AS_SOURCE), OUTPUT_FILE);
    stops[AS_SOURCE] = 0;
    EXPECT_EQ(where(AS_SOURCE), PRESERVED_FILE);
    keeps[AS_SOURCE] = 2;
    stops[AS_SOURCE] = 2;
    EXPECT_EQ(where(AS_SOURCE), OUTPUT_FILE);
}

// The first output takes the name exactly as given, without a suffix, and inherits the number of
// its source. The second finds the name used, so it warns and falls back to its own source's name,
// y.o.
TEST_F(Naming, TheOutputNameGoesToTheFirstOutputFileOnly) {
    final_name = "prog";
    filename* x = source("x.c");
    filename* y = source("y.c");
    filename* first = make_filename(x, EXECUTABLE, OUTPUT_FILE);
    EXPECT_STREQ(first->name, "prog");
    EXPECT_STREQ(first->base, "prog");
    EXPECT_TRUE(first->final);
    // The number ties a made file to the input it came from, so it is copied and not drawn anew.
    EXPECT_EQ(first->uniq, x->uniq);

    testing::internal::CaptureStderr();
    filename* second = make_filename(y, BINARY_OBJ, OUTPUT_FILE);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Warning: Can only name one file with -o."),
              std::string::npos);
    EXPECT_STREQ(second->name, "y.o");
    EXPECT_FALSE(second->final);
}

// The record asked for as PRESERVED_FILE comes back stored as OUTPUT_FILE, but it must not use up
// the name: the real output made after it still becomes prog.
TEST_F(Naming, AKeptIntermediateNeverTakesTheOutputName) {
    final_name = "prog";
    filename* kept = make_filename(source("x.c"), BINARY_OBJ, PRESERVED_FILE);
    EXPECT_STREQ(kept->name, "x.o");
    EXPECT_EQ(kept->storage, OUTPUT_FILE);
    EXPECT_FALSE(kept->final);
    EXPECT_FALSE(used_final_name);
    EXPECT_STREQ(make_filename(source("y.c"), BINARY_OBJ, OUTPUT_FILE)->name, "prog");
}

// The work directory is not put in front of a name given by the user, so this is not w/prog/x.o.
// The base is whatever follows the last slash, with its suffix kept.
TEST_F(Naming, TheOutputNameIsUsedAsGivenWithItsSuffix) {
    final_name = "prog/x.o";
    workdir = "w";
    filename* f = make_filename(source("x.c"), BINARY_OBJ, OUTPUT_FILE);
    EXPECT_STREQ(f->name, "prog/x.o");
    EXPECT_STREQ(f->base, "x.o");
}

// The directory of the source, src, is dropped in every case. Outputs and preserved files go to
// workdir if one is set, input storage gets no directory, and temporary files go to tempdir under
// a short name while their base stays x.
TEST_F(Naming, MadeFilesGoToTheWorkOrTemporaryDirectory) {
    struct {
        const char* work;
        int storage;
        const char* name;
        int stored;
    } cases[] = {
        {nullptr, OUTPUT_FILE, "x.s", OUTPUT_FILE}, {nullptr, PRESERVED_FILE, "x.s", OUTPUT_FILE},
        {"w", OUTPUT_FILE, "w/x.s", OUTPUT_FILE},   {"w", PRESERVED_FILE, "w/x.s", OUTPUT_FILE},
        {"w", INPUT_FILE, "x.s", INPUT_FILE},       {"w", TEMP_FILE, "/tmp/wycT/_wyc.s", TEMP_FILE},
    };
    filename* x = source("src/x.c");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        workdir = c.work;
        filename* f = make_filename(x, AS_SOURCE, c.storage);
        EXPECT_STREQ(f->name, c.name);
        EXPECT_STREQ(f->base, "x");
        EXPECT_EQ(f->storage, c.stored);
        EXPECT_EQ(f->type, AS_SOURCE);
        EXPECT_EQ(f->uniq, x->uniq);
    }
}

// The source is already of the requested type, so its file name y.o is reused with the directory
// replaced. With no work directory that is plain y.o in the current one.
TEST_F(Naming, AFileOfItsSourcesTypeKeepsItsName) {
    filename* obj = source("lib/y.o");
    workdir = "w";
    EXPECT_STREQ(make_filename(obj, BINARY_OBJ, OUTPUT_FILE)->name, "w/y.o");
    EXPECT_STREQ(make_filename(obj, BINARY_OBJ, TEMP_FILE)->name, "/tmp/wycT/y.o");
    workdir = nullptr;
    filename* kept = make_filename(obj, BINARY_OBJ, PRESERVED_FILE);
    EXPECT_STREQ(kept->name, "y.o");
    // Compares pointers: the base string is shared with the source record.
    EXPECT_EQ(kept->base, obj->base);
}

// Units are handled one after another, so intermediates that are used up at once can share one
// name per type. The objects, spec files and raw objects in the table keep the unit's name, since
// a shared name would be overwritten by the next unit.
TEST_F(Naming, ShortTemporaryNames) {
    filename* x = source("x.c");
    struct {
        int type;
        const char* name;
    } cases[] = {
        {PREPROC_C, "/tmp/wycT/_wyc.i"},
        {INDEP_CAPSULE, "/tmp/wycT/_wyc.j"},
        {DEP_CAPSULE, "/tmp/wycT/_wyc.t"},
        {AS_SOURCE, "/tmp/wycT/_wyc.s"},
        {ERROR_FILE, "/tmp/wycT/_wyc.e"},
        {INDEP_CAPSULE_PLUS, "/tmp/wycT/_wyc.j+"},
        // Objects and spec files wait for the link, so they keep their names.
        {BINARY_OBJ, "/tmp/wycT/x.o"},
        {C_SPEC, "/tmp/wycT/x.k"},
        {RAW_BINARY_OBJ, "/tmp/wycT/x.b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filename* f = make_filename(x, c.type, TEMP_FILE);
        EXPECT_STREQ(f->name, c.name);
        EXPECT_STREQ(f->base, "x");
    }
    // Verbose switches the short names off, so the commands shown tell the units apart.
    verbose = 1;
    EXPECT_STREQ(make_filename(x, DEP_CAPSULE, TEMP_FILE)->name, "/tmp/wycT/x.t");
}

// A name a unit took is taken for every other unit, under any spelling of
// the path, and free to the unit itself; a short temporary name is free to
// every unit, since the units pass through it one after another.
TEST_F(Naming, NamesTakenByUnits) {
    // Unit 7 takes the name; the cases below ask on behalf of unit 8, of no unit, and of unit 7
    // itself. The last three show that the whole path is compared, not its start or its end.
    take_name("taken-by-unit/x.o", 7);
    const std::string full = find_fullname("taken-by-unit/x.o");
    const struct {
        std::string path;
        int uniq;
        bool taken;
    } cases[] = {
        {"taken-by-unit/x.o", 8, true},
        {"./taken-by-unit/x.o", 8, true},
        {"taken-by-unit//x.o", 8, true},
        {"taken-by-unit/./x.o", 8, true},
        {full, 8, true},
        {"taken-by-unit/x.o", no_unit, true},
        {"taken-by-unit/x.o", 7, false},
        {"taken-by-unit/x.o+", 8, false},
        {"x.o", 8, false},
        {"other/taken-by-unit/x.o", 8, false},
    };
    for (const auto& c : cases) EXPECT_EQ(name_taken(c.path.c_str(), c.uniq), c.taken) << c.path << " for " << c.uniq;

    // A different directory keeps the short name taken here apart from those used in the other
    // tests.
    tempdir = "/tmp/wycT-taken";
    filename* t = make_filename(source("x.c"), DEP_CAPSULE, TEMP_FILE);
    take_name(t->name, t->uniq);
    EXPECT_FALSE(name_taken(t->name, t->uniq + 1));
    EXPECT_FALSE(name_taken(t->name, no_unit));
}

// Each mode is switched on by itself. Independent capsules then need a name per unit, because
// several exist at the same time and would overwrite one another as _wyc.j. The dependent capsule
// is not gathered and stays _wyc.t.
TEST_F(Naming, CapsulesKeepTheirNamesWhileTheyAreGathered) {
    filename* x = source("x.c");
    int* modes[] = {&make_archive, &make_complex, &make_pretty};
    for (int* mode : modes) {
        *mode = 1;
        EXPECT_STREQ(make_filename(x, INDEP_CAPSULE, TEMP_FILE)->name, "/tmp/wycT/x.j");
        EXPECT_STREQ(make_filename(x, INDEP_CAPSULE_PLUS, TEMP_FILE)->name, "/tmp/wycT/x.j+");
        EXPECT_STREQ(make_filename(x, DEP_CAPSULE, TEMP_FILE)->name, "/tmp/wycT/_wyc.t");
        *mode = 0;
    }
    // A token definition name has the same effect with the three modes switched off again.
    tokdef_name = "wyc_tokdef.p";
    EXPECT_STREQ(make_filename(x, INDEP_CAPSULE, TEMP_FILE)->name, "/tmp/wycT/x.j");
}

// One counter serves all types: the assembler file gets n, the object n + 1 and the spec file n +
// 2. The short temporary name and the source's own name in between use up no number, or the spec
// file would be further on.
TEST_F(Naming, MadeUpNamesCountAcrossTypes) {
    make_up_names = 1;
    filename* x = source("x.c");
    filename* a = make_filename(x, AS_SOURCE, OUTPUT_FILE);
    // Earlier tests in the same process may have advanced the counter, so its start is read from
    // the first name and not assumed to be 0.
    int n = made_up_number(a->name, "", "s");
    ASSERT_GE(n, 0) << a->name;
    char expected[32];
    std::snprintf(expected, sizeof expected, "_wyc%04d", n);
    EXPECT_STREQ(a->base, expected);

    filename* b = make_filename(x, BINARY_OBJ, TEMP_FILE);
    std::snprintf(expected, sizeof expected, "/tmp/wycT/_wyc%04d.o", n + 1);
    EXPECT_STREQ(b->name, expected);
    // The short temporary name and the source's own name come first.
    EXPECT_STREQ(make_filename(x, DEP_CAPSULE, TEMP_FILE)->name, "/tmp/wycT/_wyc.t");
    EXPECT_STREQ(make_filename(x, C_SOURCE, OUTPUT_FILE)->name, "x.c");
    std::snprintf(expected, sizeof expected, "_wyc%04d.k", n + 2);
    EXPECT_STREQ(make_filename(x, C_SPEC, OUTPUT_FILE)->name, expected);
}

// Without a source there is no name to derive from, so even a temporary capsule gets a numbered
// name in place of _wyc.t. The record takes the current uniq_no and moves it on by one, as a named
// input would.
TEST_F(Naming, AFileWithoutSourceGetsAMadeUpNameAndANewNumber) {
    workdir = "w";
    int next = uniq_no;
    filename* f = make_filename(nullptr, DEP_CAPSULE, TEMP_FILE);
    EXPECT_GE(made_up_number(f->name, "/tmp/wycT/", "t"), 0) << f->name;
    EXPECT_EQ(f->uniq, next);
    EXPECT_EQ(uniq_no, next + 1);
    f = make_filename(nullptr, C_SPEC, OUTPUT_FILE);
    EXPECT_GE(made_up_number(f->name, "w/", "k"), 0) << f->name;
}

// 7 is no storage kind. The error is reported and fails the run, but a usable record still comes
// back: x.s without a directory, although workdir is set.
TEST_F(Naming, AnIllegalStorageKindIsAnInternalErrorAndGivesNoDirectory) {
    workdir = "w";
    exit_status = 0;
    testing::internal::CaptureStderr();
    filename* f = make_filename(source("x.c"), AS_SOURCE, 7);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Internal: Illegal storage type."), std::string::npos);
    EXPECT_STREQ(f->name, "x.s");
    EXPECT_EQ(exit_status, 1);
}

// The name is 13003 characters long: 6000 for the directory, a slash, 7000 letters and the 2 of
// the suffix. dir and path must outlive the calls, because workdir and the input record point into
// them.
TEST_F(Naming, LongNamesAreNotCut) {
    std::string dir(6000, 'd');
    workdir = dir.c_str();
    std::string path = std::string(7000, 'x') + ".c";
    filename* f = make_filename(source(path.c_str()), AS_SOURCE, OUTPUT_FILE);
    EXPECT_EQ(std::string(f->name), dir + "/" + std::string(7000, 'x') + ".s");
}

// split_name cuts the string in place at the last dot and returns the part behind it, so it needs
// writable arrays. Without a dot it returns an empty string and leaves its argument alone.
TEST(PathPieces, BasenameSplitAndFullname) {
    EXPECT_STREQ(find_basename("a/b/c.o"), "c.o");
    EXPECT_STREQ(find_basename("c.o"), "c.o");
    EXPECT_STREQ(find_basename("dir/"), "");

    char s1[] = "a.b.c";
    EXPECT_STREQ(split_name(s1), "c");
    EXPECT_STREQ(s1, "a.b");
    char s2[] = "abc";
    EXPECT_STREQ(split_name(s2), "");
    EXPECT_STREQ(s2, "abc");

    EXPECT_STREQ(find_fullname("/abs/x.j"), "/abs/x.j");
}

TEST(PathPieces, TheFullNameUsesTheDirectoryFirstAskedFor) {
    // The directory is asked for once per run, so the first call in this
    // process (perhaps made by another test) fixes it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string prefix = find_fullname("");
    // If the directory were asked for again, the name below would come out as /x.j.
    ASSERT_EQ(chdir("/"), 0);
    EXPECT_EQ(std::string(find_fullname("x.j")), prefix + "x.j");
    // The working directory belongs to the whole process, so it goes back before the remaining
    // checks, which may end this test early.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_FALSE(prefix.empty());
    EXPECT_EQ(prefix.front(), '/');
    EXPECT_EQ(prefix.back(), '/');
}

TEST(FileLists, AppendingKeepsOrderAndStaysLinear) {
    // Quadratic appending would take minutes here.
    constexpr int n = 200000;
    filename* head = nullptr;
    // uniq serves as the position in the list. A walk from the head for each append would take
    // about 20 thousand million steps for 200000 records.
    for (int i = 0; i < n; ++i) {
        filename* f = new_filename();
        f->uniq = i;
        head = add_filename(head, f);
    }
    int i = 0;
    for (filename* p = head; p; p = p->next) ASSERT_EQ(p->uniq, i++);
    // The loop above would also pass on a list that had lost its tail; the count rules that out.
    EXPECT_EQ(i, n);
}

// Starts with the list 0, 1, 2, whose last record is 2, and then changes the links directly. An
// append that trusted a remembered last record would hang record 3 behind 2, although the list
// starting at 0 now consists of that one record.
TEST(FileLists, AppendingAfterTheListWasRelinkedUsesTheListAsItIsNow) {
    filename* r[5];
    for (int i = 0; i < 5; ++i) {
        r[i] = new_filename();
        r[i]->uniq = i;
    }
    filename* l = add_filename(nullptr, r[0]);
    l = add_filename(l, r[1]);
    l = add_filename(l, r[2]);
    // The head is taken off the list and given a companion of its own.
    r[0]->next = nullptr;
    EXPECT_EQ(add_filename(r[0], r[3]), r[0]);
    EXPECT_EQ(r[0]->next, r[3]);
    EXPECT_EQ(r[3]->next, nullptr);
    EXPECT_EQ(r[1]->next, r[2]);
    EXPECT_EQ(r[2]->next, nullptr);
    // Lists of several records are appended whole.
    filename* two = add_filename(r[1], r[4]);
    EXPECT_EQ(two, r[1]);
    EXPECT_EQ(r[2]->next, r[4]);
    EXPECT_EQ(add_filename(nullptr, nullptr), nullptr);
    EXPECT_EQ(add_filename(r[0], nullptr), r[0]);
    EXPECT_EQ(r[3]->next, nullptr);
}

// The named-input check matches a path by spelling, or by identity when it
// names an existing file, both before the inputs are noted (the list itself
// is consulted) and after.
TEST(NamedInputs, MatchedBySpellingOrIdentity) {
    char dir[] = "/tmp/wyc-named-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The relative names below, and the target of the symbolic link, refer to this directory.
    ASSERT_EQ(chdir(dir), 0);
    spit("x.c", "int x;");
    spit("y.c", "int y;");
    ASSERT_EQ(symlink("x.c", "soft.c"), 0);
    ASSERT_EQ(link("x.c", "hard.c"), 0);

    filename* saved = input_files;
    int saved_count = no_input_files;
    filename* x = find_filename("x.c", UNKNOWN_TYPE);
    // gone.c is never created, so there is no file to identify it by. It matches in exactly this
    // spelling, and ./gone.c does not.
    filename* gone = find_filename("gone.c", UNKNOWN_TYPE);
    // Makes y.c an option placed in the middle of the list. is_named_input must pass over it,
    // while same_file_in further down compares files whatever their storage and does find it.
    option_next = 1;
    filename* lib = find_filename("y.c", UNKNOWN_TYPE);  // an option, not an input
    x->next = lib;
    lib->next = gone;
    input_files = x;

    const std::string abs = std::string(dir) + "/x.c";
    const struct {
        std::string path;
        bool named;
    } cases[] = {
        {"x.c", true},    {"./x.c", true},     {abs, true},    {"soft.c", true}, {"hard.c", true},
        {"gone.c", true}, {"./gone.c", false}, {"y.c", false}, {"z.c", false},
    };
    // The same answers are expected from both ways of looking: the first round passes null, which
    // leaves the list itself to be consulted, and the second notes the inputs beforehand.
    for (bool noted : {false, true}) {
        note_named_inputs(noted ? input_files : nullptr);
        for (const auto& c : cases)
            EXPECT_EQ(is_named_input(c.path.c_str()), c.named) << c.path << (noted ? " noted" : "");
    }
    EXPECT_EQ(same_file_in(input_files, "hard.c"), x);
    EXPECT_EQ(same_file_in(input_files, "./y.c"), lib);
    EXPECT_EQ(same_file_in(input_files, "./gone.c"), nullptr);

    // The noted inputs must not outlast these files, or later tests would be checked against them.
    note_named_inputs(nullptr);
    input_files = saved;
    no_input_files = saved_count;
    // The names are relative, so the files go before the test leaves the directory; rmdir then
    // needs it to be empty.
    for (const char* f : {"x.c", "y.c", "soft.c", "hard.c"}) unlink(f);
    ASSERT_EQ(chdir(cwd), 0);
    rmdir(dir);
}

}  // namespace
