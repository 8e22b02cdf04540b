/* Runs every test, or those whose names contain an argument, and exits
   non-zero if any check failed. */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include "test.h"

/* Runs the tables of tests that the test files export and prints the totals. main takes the groups
   in order, skips names that selected rejects, and judges a test by failures_in_test, which main
   resets before the call and test_fail raises. A test therefore returns nothing and goes on after
   a failed check. Details go to stderr, verdicts to stdout. */
const char *test_context;
static int failures_in_test;

void test_fail(const char *file, int line, const char *fmt, ...)
{
    va_list ap;
    fprintf(stderr, "%s:%d: ", file, line);
    if (test_context)
        fprintf(stderr, "[%s] ", test_context);
    va_start(ap, fmt);
    vfprintf(stderr, fmt, ap);
    va_end(ap);
    fputc('\n', stderr);
    failures_in_test++;
}

static void show(const char *s, size_t n)
{
    size_t i;
    fputc('"', stderr);
    /* Output is cut at 400 bytes; i then stops short of n, which is what adds the dots behind the
       closing quote. */
    for (i = 0; i < n && i < 400; i++) {
        unsigned char c = (unsigned char)s[i];
        if (c == '\n')
            fputs("\\n", stderr);
        else if (c < ' ' || c >= 127)
            fprintf(stderr, "\\x%02x", c);
        else
            fputc(c, stderr);
    }
    fputs(i < n ? "\"..." : "\"", stderr);
}

void test_check_mem(const char *file, int line, const char *expr, const void *got, size_t ngot, const void *want,
                    size_t nwant)
{
    /* Two empty values are equal without calling memcmp, so their pointers may be null. */
    if (ngot == nwant && (ngot == 0 || memcmp(got, want, ngot) == 0))
        return;
    test_fail(file, line, "%s differs", expr);
    fputs("    got:  ", stderr);
    show(got, ngot);
    fputs("\n    want: ", stderr);
    show(want, nwant);
    fputc('\n', stderr);
}

void test_check_str(const char *file, int line, const char *expr, const char *got, const char *want)
{
    if (!got)
        got = "(null)";
    test_check_mem(file, line, expr, got, strlen(got), want, strlen(want));
}

static int selected(const char *name, int argc, char **argv)
{
    int i;
    if (argc < 2)
        return 1;
    for (i = 1; i < argc; i++) {
        if (strstr(name, argv[i]))
            return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    static const test_case *const groups[] = {core_tests, codec_tests, lang_tests};
    int passed = 0, failed = 0;
    size_t g;
    for (g = 0; g < MICA_ARRAY_LEN(groups); g++) {
        const test_case *t;
        for (t = groups[g]; t->name; t++) {
            if (!selected(t->name, argc, argv))
                continue;
            failures_in_test = 0;
            /* Drops the row left by an earlier table-driven test, which would otherwise label the
               failures of this one. */
            test_context = NULL;
            t->fn();
            if (failures_in_test) {
                printf("FAIL %s\n", t->name);
                failed++;
            } else {
                passed++;
            }
        }
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
