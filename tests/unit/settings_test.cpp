// Base-directory substitution and the stop and keep control.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "driver/utility.h"
#include "files/filename.h"
#include "settings/flags.h"
#include "settings/wycdir.h"

namespace {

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
    wycdir = saved;
    wycdirlen = saved_len;
}

// Saves and restores everything set_stage can change.
class StageTest : public ::testing::Test {
protected:
    unsigned char k[table_size], ka[table_size], s[table_size];
    int saved_keep_all = keep_all, saved_keep_ofiles = keep_ofiles, saved_last = last_stop;
    int saved_warnings = warnings, saved_status = exit_status;
    void SetUp() override {
        std::memcpy(k, keeps, sizeof k);
        std::memcpy(ka, keeps_aux, sizeof ka);
        std::memcpy(s, stops, sizeof s);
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
    EXPECT_EQ(std::memcmp(stops, s, sizeof s), 0);
    EXPECT_EQ(std::memcmp(keeps, k, sizeof k), 0);
}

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

TEST_F(StageTest, StopOnlyLeavesKeepingAlone) {
    set_stage(AS_SOURCE, STOP_ONLY);
    EXPECT_EQ(stops[AS_SOURCE], 1);
    EXPECT_EQ(keeps[AS_SOURCE], 0);
}

}  // namespace
