// Base-directory substitution, the stop and keep control, and the settling
// of the settings once all options are read.
#include <gtest/gtest.h>

#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <unistd.h>

#include "driver/utility.h"
#include "files/filename.h"
#include "settings/environ.h"
#include "settings/flags.h"
#include "settings/wycdir.h"

namespace {

// Each row replaces wycdir and wycdirlen together, because the override is given the directory as
// a pointer and a separate length. The rows cover the edges: in "%%s" the first percent sign is
// followed by another and stays, so the result is "%/opt/x"; "%d" and a lone "%" at the end pass
// through unchanged; an empty directory makes "%s" vanish.
TEST(WycdirOverride, ReplacesEveryPercentS) {
    const char* saved = wycdir;
    std::size_t saved_len = wycdirlen;
    struct {
        const char* dir;
        const char* text;
        const char* expected;
    } const cases[] = {
        {"/opt/x", "-I%s/nuv/include", "-I/opt/x/nuv/include"},
        {"/opt/x", "%s:%s", "/opt/x:/opt/x"},
        {"/opt/x", "%%s", "%/opt/x"},
        {"/opt/x", "%d %", "%d %"},
        {"/opt/x", "no dir", "no dir"},
        {"", "%s/lin_i386/bin/nuvc", "/lin_i386/bin/nuvc"},
        {".", "%s/lin_i386/env", "./lin_i386/env"},
        {"/a%sb", "%s", "/a%sb"},  // the directory itself is not rescanned
    };
    for (const auto& c : cases) {
        wycdir = c.dir;
        wycdirlen = std::strlen(c.dir);
        EXPECT_STREQ(wycdir_override(c.text), c.expected) << c.dir << " " << c.text;
    }
    // Both globals outlive this test and have no fixture to restore them, so the pointer and its
    // length go back as a pair.
    wycdir = saved;
    wycdirlen = saved_len;
}

// Saves and restores everything set_stage can change.
class StageTest : public ::testing::Test {
protected:
    // Copies of the three stage tables, taken in SetUp rather than at construction. A test that
    // runs several cases must therefore call TearDown before SetUp: SetUp alone would take the
    // tables as the previous case left them for the new baseline.
    unsigned char k[table_size], ka[table_size], s[table_size];
    // These initializers run once, when the fixture is constructed and before SetUp touches
    // last_stop. Repeated SetUp calls inside a test do not disturb them, so TearDown returns to
    // the values from before the test.
    int saved_keep_all = keep_all, saved_keep_ofiles = keep_ofiles, saved_last = last_stop;
    int saved_warnings = warnings, saved_status = exit_status;
    void SetUp() override {
        std::memcpy(k, keeps, sizeof k);
        std::memcpy(ka, keeps_aux, sizeof ka);
        std::memcpy(s, stops, sizeof s);
        // With no earlier stop on record, the first stop a test gives cannot count as a second one
        // and raise the warning.
        last_stop = UNKNOWN_TYPE;
    }
    void TearDown() override {
        std::memcpy(keeps, k, sizeof k);
        std::memcpy(keeps_aux, ka, sizeof ka);
        std::memcpy(stops, s, sizeof s);
        keep_all = saved_keep_all;
        keep_ofiles = saved_keep_ofiles;
        last_stop = saved_last;
        warnings = saved_warnings;
        exit_status = saved_status;
    }
};

// A value of 2 in keeps marks an always-kept type: EXECUTABLE and NUV_ARCHIVE hold it through both
// calls, while C_SPEC goes to 1 and back to 0. STARTUP_FILE is cleared first, so that the check
// after keeping all types shows that the blanket request passes it by.
TEST_F(StageTest, KeepAllThenNoneLeavesAlwaysKeptTypesAndStartupFiles) {
    keeps[STARTUP_FILE] = 0;
    set_stage(ALL_TYPES, KEEP_TYPE);
    EXPECT_EQ(keep_all, 1);
    EXPECT_EQ(keeps[C_SPEC], 1);
    EXPECT_EQ(keeps[STARTUP_FILE], 0);
    EXPECT_EQ(keeps[EXECUTABLE], 2);
    set_stage(ALL_TYPES, DONT_KEEP_TYPE);
    EXPECT_EQ(keep_all, 0);
    EXPECT_EQ(keep_ofiles, 0);
    EXPECT_EQ(keeps[C_SPEC], 0);
    EXPECT_EQ(keeps[EXECUTABLE], 2);
    EXPECT_EQ(keeps[NUV_ARCHIVE], 2);
    EXPECT_EQ(keeps[STARTUP_FILE], 0);
}

TEST_F(StageTest, AllTypesStopIsIllegalAndChangesNothing) {
    testing::internal::CaptureStderr();
    set_stage(ALL_TYPES, STOP_AND_KEEP);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Warning: Illegal stop option."), std::string::npos) << err;
    // s and k still hold what SetUp copied, so comparing whole tables catches a change to any
    // type, not just to a few picked ones.
    EXPECT_EQ(std::memcmp(stops, s, sizeof s), 0);
    EXPECT_EQ(std::memcmp(keeps, k, sizeof k), 0);
}

// keeps holds the setting in force, while keeps_aux records what was asked for: 1 for an explicit
// keep, 2 for an explicit refusal. For BINARY_OBJ the request is mirrored in keep_ofiles as well,
// so the three have to move together.
TEST_F(StageTest, SingleTypeKeepAndDontKeep) {
    set_stage(BINARY_OBJ, DONT_KEEP_TYPE);
    EXPECT_EQ(keeps_aux[BINARY_OBJ], 2);
    EXPECT_EQ(keep_ofiles, 0);
    set_stage(BINARY_OBJ, KEEP_TYPE);
    EXPECT_EQ(keeps[BINARY_OBJ], 1);
    EXPECT_EQ(keeps_aux[BINARY_OBJ], 1);
    EXPECT_EQ(keep_ofiles, 1);
    set_stage(EXECUTABLE, DONT_KEEP_TYPE);  // an always-kept type stays kept
    EXPECT_EQ(keeps[EXECUTABLE], 2);
}

// The capsule and spec pair is exempt in either order, and repeating the same stop is no conflict.
// Even when the warning appears, both stops remain set and last_stop names the later type, so the
// warning does not reject the second request.
TEST_F(StageTest, SecondStopWarnsExceptCapsuleWithSpec) {
    struct {
        int first, second;
        bool warns;
    } const cases[] = {
        {BINARY_OBJ, AS_SOURCE, true},
        {INDEP_CAPSULE, C_SPEC, false},
        {C_SPEC, INDEP_CAPSULE, false},
        {BINARY_OBJ, BINARY_OBJ, false},
    };
    for (const auto& c : cases) {
        // Without this reset, last_stop would carry over: the first stop of the second row would
        // follow AS_SOURCE from the first row and could add a warning of its own to the captured
        // text.
        TearDown();  // back to the tables as the test found them
        SetUp();
        testing::internal::CaptureStderr();
        set_stage(c.first, STOP_AND_KEEP);
        set_stage(c.second, STOP_ONLY);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("More than one stop option given") != std::string::npos, c.warns)
            << c.first << " " << c.second << ": " << err;
        EXPECT_TRUE(stops[c.first] && stops[c.second]);
        EXPECT_EQ(keeps[c.first], c.first == EXECUTABLE ? 2 : 1);
        EXPECT_EQ(last_stop, c.second);
    }
}

// STOP_ONLY sets the stop and leaves keeps at 0, unlike STOP_AND_KEEP, which the test above
// expects to set it to 1.
TEST_F(StageTest, StopOnlyLeavesKeepingAlone) {
    set_stage(AS_SOURCE, STOP_ONLY);
    EXPECT_EQ(stops[AS_SOURCE], 1);
    EXPECT_EQ(keeps[AS_SOURCE], 0);
}

}  // namespace

namespace {

// Everything update_options reads or changes, put back after each case. The
// mode environments are looked for in an empty path, so none is found.
class SettleTest : public StageTest {
protected:
    // The order matters. SetUp clears the first 19 entries, checker to done_time, and leaves the
    // last three, keep_all, keep_ofiles and exit_status, to be handled apart. A new mode or
    // counter belongs before keep_all, and the array sizes and the 22 and 19 in the loops must
    // follow.
    int* const ints[22] = {&checker,        &use_system_cc, &make_archive,   &make_complex, &make_pretty, &make_preproc,
                           &allow_notation, &allow_pl_nuv,  &allow_specs,    &link_specs,   &flag_diag,   &flag_prof,
                           &time_commands,  &show_api,      &no_input_files, &done_preproc, &done_diag,   &done_prof,
                           &done_time,      &keep_all,      &keep_ofiles,    &exit_status};
    int values[22] = {};
    const char* saved_envpath = envpath;
    const char* saved_environ_dir = environ_dir;

    void SetUp() override {
        StageTest::SetUp();
        // Every value is saved before the next loop clears any, and this runs on each SetUp, so
        // the TearDown and SetUp pair works here as it does in the base fixture.
        for (int i = 0; i < 22; ++i) values[i] = *ints[i];
        for (int i = 0; i < 19; ++i) *ints[i] = 0;  // the modes and counts start off
        // link_specs is among the 19 just cleared, so it has to be switched on after the loop.
        link_specs = 1;
        keep_all = 0;
        keep_ofiles = 1;
        environ_dir = "/nonexistent/wyc-settle";
        envpath = "/nonexistent/wyc-settle";
        unsetenv("WYCENV");
    }
    void TearDown() override {
        for (int i = 0; i < 22; ++i) *ints[i] = values[i];
        envpath = saved_envpath;
        environ_dir = saved_environ_dir;
        // The base goes last, in reverse of SetUp, and puts back the stage tables along with its
        // own copies of the keep flags and exit status.
        StageTest::TearDown();
    }
    // Runs update_options; gives back what it reported.
    std::string settle() {
        // Capturing starts here, so warnings from set_stage calls made earlier in a test are not
        // part of the returned text; what a test compares comes from update_options alone.
        testing::internal::CaptureStderr();
        update_options();
        return testing::internal::GetCapturedStderr();
    }
};

// A stop at one stage also stops the later ones, while earlier stages keep running. A stop at
// DEP_CAPSULE, for example, sets AS_SOURCE and BINARY_OBJ but leaves INDEP_CAPSULE and
// COMPLEX_CAPSULE at 0. The two MIPS types stop BINARY_OBJ without stopping AS_SOURCE.
TEST_F(SettleTest, StopsPropagateDownTheChain) {
    struct {
        int given;
        std::initializer_list<int> stopped, running;
    } const cases[] = {
        {C_SPEC, {INDEP_CAPSULE, COMPLEX_CAPSULE, DEP_CAPSULE, AS_SOURCE, BINARY_OBJ}, {}},
        {INDEP_CAPSULE, {COMPLEX_CAPSULE, DEP_CAPSULE, AS_SOURCE, BINARY_OBJ}, {C_SPEC}},
        {DEP_CAPSULE, {AS_SOURCE, BINARY_OBJ}, {INDEP_CAPSULE, COMPLEX_CAPSULE}},
        {AS_SOURCE, {BINARY_OBJ}, {DEP_CAPSULE}},
        {MIPS_T_FILE, {BINARY_OBJ}, {AS_SOURCE}},
        {MIPS_G_FILE, {BINARY_OBJ}, {AS_SOURCE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TearDown();
        SetUp();
        set_stage(c.given, STOP_AND_KEEP);
        settle();
        for (int t : c.stopped) EXPECT_NE(stops[t], 0) << t;
        for (int t : c.running) EXPECT_EQ(stops[t], 0) << t;
    }
}

TEST_F(SettleTest, CheckerModeRefusesArchivesAndPrettyPrinting) {
    checker = 1;
    make_archive = 1;
    make_pretty = 1;
    make_complex = 1;
    allow_notation = allow_pl_nuv = 1;
    // Comparing the whole text fixes the order of the three warnings and shows that allow_notation
    // and allow_pl_nuv are cleared without one.
    std::string err = settle();
    EXPECT_EQ(err, "Warning: Can't build NUV archive in checker mode.\n"
                   "Warning: Can't build NUV complex in checker mode.\n"
                   "Warning: Can't pretty print NUV in checker mode.\n");
    EXPECT_EQ(make_archive + make_pretty + make_complex + allow_notation + allow_pl_nuv, 0);
    EXPECT_EQ(stops[INDEP_CAPSULE], 1);
    EXPECT_EQ(stops[BINARY_OBJ], 1);
    EXPECT_EQ(last_stop, UNKNOWN_TYPE);  // neither an archive nor a pretty-printing stop
    EXPECT_EQ(stops[PROGRAM_SPEC], 1);
    EXPECT_EQ(allow_specs, 1);
}

TEST_F(SettleTest, SystemCompilerModeWinsOverChecker) {
    checker = 1;
    use_system_cc = 1;
    // The value 2 differs from the 1 that checker mode gives allow_specs in the test above, so a
    // checker step run by mistake would show.
    allow_specs = 2;
    make_archive = 1;
    std::string err = settle();
    EXPECT_EQ(err, "Warning: Using the system C compiler.\n"
                   "Warning: Can't build NUV archive in cc mode.\n");
    EXPECT_EQ(allow_specs, 2);
    EXPECT_EQ(stops[PROGRAM_SPEC], 0);
}

TEST_F(SettleTest, ModesAddTheirStops) {
    // This stop comes first so that the one make_preproc adds is the second, which is what brings
    // out the warning inside settle.
    set_stage(BINARY_OBJ, STOP_AND_KEEP);
    make_preproc = 1;
    std::string err = settle();
    EXPECT_NE(err.find("Warning: More than one stop option given."), std::string::npos) << err;
    EXPECT_EQ(last_stop, PREPROC_C);
    EXPECT_EQ(keeps[PREPROC_C], 0);                           // a stop only
    EXPECT_EQ(err.find("wyc_pp"), std::string::npos) << err;  // nothing kept: no environment

    TearDown();
    SetUp();
    make_preproc = 2;
    set_stage(PREPROC_C, KEEP_TYPE);
    err = settle();
    EXPECT_NE(err.find("Warning: Can't find environment, wyc_pp."), std::string::npos) << err;
    // The done flag is set even though the environment was not found.
    EXPECT_EQ(done_preproc, 1);

    TearDown();
    SetUp();
    make_archive = 1;
    make_pretty = 1;
    settle();
    // Tested against zero rather than 1, because an always-kept type such as NUV_ARCHIVE holds 2
    // in keeps.
    EXPECT_NE(stops[NUV_ARCHIVE], 0);
    EXPECT_NE(keeps[NUV_ARCHIVE], 0);
    EXPECT_NE(stops[NOTATION_TEXT], 0);
    EXPECT_NE(keeps[NOTATION_TEXT], 0);
}

// A mode environment is read before the settling that follows it, so what
// it sets is settled too; the API line shows the environment's text.
TEST_F(SettleTest, ModeEnvironmentsComeBeforeTheSettling) {
    // mkdtemp writes the final name over the X characters, so the template must be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/wyc-settle-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    // The -S in this environment should act like a stop at AS_SOURCE. Finding BINARY_OBJ stopped
    // too proves that the propagation ran after the file was read.
    spit(dir + "/wyc_diag", "+FLAG \"-S\"\n+INFO \"diag api\"\n");
    const char* saved_api = api_info;
    envpath = string_copy(dir.c_str());
    flag_diag = 1;
    show_api = 1;
    std::string err = settle();
    EXPECT_EQ(err, "Information: API is diag api.\n");
    EXPECT_EQ(done_diag, 1);
    EXPECT_EQ(show_api, 0);
    EXPECT_EQ(stops[AS_SOURCE], 1);
    EXPECT_EQ(stops[BINARY_OBJ], 1);
    // The fixture does not cover api_info, so the test restores it. The file must be removed
    // before rmdir, which takes only an empty directory.
    api_info = saved_api;
    std::remove((dir + "/wyc_diag").c_str());
    rmdir(dir.c_str());
}

// Stopping at INDEP_CAPSULE normally keeps it, but when building a complex the keep moves to
// COMPLEX_CAPSULE and COMPLEX_SPEC. A request to keep all types overrides that and leaves the
// separate capsules kept.
TEST_F(SettleTest, ComplexKeepsOnlyTheMergedCapsuleUnlessAllIsKept) {
    make_complex = 1;
    set_stage(INDEP_CAPSULE, STOP_AND_KEEP);
    settle();
    EXPECT_EQ(keeps[INDEP_CAPSULE], 0);
    EXPECT_EQ(keeps[COMPLEX_CAPSULE], 1);
    EXPECT_EQ(keeps[COMPLEX_SPEC], 1);

    TearDown();
    SetUp();
    make_complex = 1;
    set_stage(ALL_TYPES, KEEP_TYPE);
    settle();
    EXPECT_EQ(keeps[INDEP_CAPSULE], 1);
    EXPECT_EQ(keeps[C_SPEC], 1);
    EXPECT_EQ(keeps[COMPLEX_SPEC], 1);
}

TEST_F(SettleTest, SpecFilesNotKeptDropsTheLinkedSpecs) {
    set_stage(C_SPEC, DONT_KEEP_TYPE);
    settle();
    EXPECT_EQ(keeps[COMPLEX_SPEC], 0);
    EXPECT_EQ(keeps[PROGRAM_SPEC], 0);
}

// Objects are kept beside two inputs, and their spec files with them.
TEST_F(SettleTest, ObjectsOfSeveralInputsAreKeptWithTheirSpecs) {
    struct {
        int inputs, specs;
        int object, c_spec, raw;
    } const cases[] = {
        {1, 1, 0, 0, 0},
        {2, 1, 1, 1, 1},
        {2, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // Both inputs are packed into one number for the failure message: 21 means two input files
        // with spec linking on.
        SCOPED_TRACE(c.inputs * 10 + c.specs);
        TearDown();
        SetUp();
        no_input_files = c.inputs;
        link_specs = c.specs;
        settle();
        EXPECT_EQ(keeps[BINARY_OBJ], c.object);
        EXPECT_EQ(keeps[C_SPEC], c.c_spec);
        EXPECT_EQ(keeps[RAW_BINARY_OBJ], c.raw);
    }
}

TEST_F(SettleTest, CheckerKeepsSpecsOnlyBesideObjectsItStopsAt) {
    struct {
        bool stop_s, keep_o;
        int c_spec;
    } const cases[] = {
        {false, false, 1},  // -c: stops at and keeps the objects
        {true, false, 0},   // -S -c: the road ends before any object
        {true, true, 1},    // an explicit keep of objects decides alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop_s * 10 + c.keep_o);
        TearDown();
        SetUp();
        checker = 1;
        if (c.stop_s) set_stage(AS_SOURCE, STOP_AND_KEEP);
        // Clearing last_stop hides the -S stop from the warning check only; its entry in stops
        // stays, and that is what makes the second row give 0.
        last_stop = UNKNOWN_TYPE;  // the two stops are meant: no warning
        set_stage(BINARY_OBJ, STOP_AND_KEEP);
        if (c.keep_o) set_stage(BINARY_OBJ, KEEP_TYPE);
        settle();
        EXPECT_EQ(keeps[C_SPEC], c.c_spec);
        EXPECT_EQ(keeps[RAW_BINARY_OBJ], c.c_spec);
    }
}

}  // namespace
