/* A small test harness: each test is a function; a failed check reports
   where and what, and the test goes on so one run shows every failure. */
#ifndef MICA_TEST_H
#define MICA_TEST_H

#include <string.h>

#include "mica/common.h"

typedef struct test_case {
    const char *name;
    void (*fn)(void);
} test_case;

void test_fail(const char *file, int line, const char *fmt, ...);
/* Compare strings or bytes, showing both on a mismatch. */
void test_check_str(const char *file, int line, const char *expr, const char *got, const char *want);
void test_check_mem(const char *file, int line, const char *expr, const void *got, size_t ngot, const void *want,
                    size_t nwant);

#define CHECK(cond)                                                 \
    do {                                                            \
        if (!(cond))                                                \
            test_fail(__FILE__, __LINE__, "%s", #cond);             \
    } while (0)

#define CHECK_INT(got, want)                                                                  \
    do {                                                                                      \
        long long got_ = (long long)(got), want_ = (long long)(want);                         \
        if (got_ != want_)                                                                    \
            test_fail(__FILE__, __LINE__, "%s is %lld, want %lld", #got, got_, want_);        \
    } while (0)

#define CHECK_STR(got, want) test_check_str(__FILE__, __LINE__, #got, (got), (want))
#define CHECK_MEM(got, ngot, want, nwant) test_check_mem(__FILE__, __LINE__, #got, (got), (ngot), (want), (nwant))

/* Declares a test and its row in a table. */
#define TEST(name) static void test_##name(void)
#define TEST_ROW(name) {#name, test_##name}

/* Each test file exports its table, ended by a row of nulls. */
extern const test_case core_tests[];
extern const test_case codec_tests[];
extern const test_case lang_tests[];

/* The case being run, for messages from table-driven tests. */
extern const char *test_context;

#endif
