/* The ANSI C library through the API: comparators that the C library calls
   back, setjmp and longjmp, div, errno, ctype, strings, conversions, time,
   signals, locale, memory and the end of the program. */
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <setjmp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Returns a long difference cut to int: the C library must see the int
   as the target's ABI passes it back. */
static int by_value(const void *a, const void *b) {
    long x = *(const long *)a, y = *(const long *)b;
    /* Only the low 32 bits of the difference survive: 2^33 - 40 becomes -40, so both values of
       2^33 magnitude rank equal to 0, and the order among those three is up to qsort. */
    return (int)(x - y);
}
/* The library passes pointers to the elements, which are themselves pointers, hence the extra
   dereference before strcmp. */
static int by_name(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

static jmp_buf top;
static int depth;
static void dive(int n) {
    depth = n;
    if (n < 5) dive(n + 1);
    /* Reached first at n = 5, it jumps to main with 50 and abandons all six frames, so the calls
       above never get here. The static depth keeps its 5 across the jump. */
    longjmp(top, depth * 10);
}

/* volatile sig_atomic_t is the type a handler may store to and the interrupted code read back. */
static volatile sig_atomic_t caught;
static void on_signal(int sig) { caught = sig; }

static void goodbye(void) { printf("atexit ran\n"); }

int main(void) {
    long values[] = {40, -2, 7, 1L << 33, -(1L << 33), 0, 19, -40};
    size_t n = sizeof values / sizeof values[0];
    qsort(values, n, sizeof values[0], by_value);
    for (size_t i = 0; i < n; i++) printf("%ld ", values[i]);
    printf("\n");
    const char *names[] = {"pear", "apple", "quince", "fig", "banana"};
    qsort(names, 5, sizeof names[0], by_name);
    const char *key = "fig";
    /* The array must already be sorted by this same comparator. The key goes in as &key because
       by_name dereferences both arguments; fig is found at index 2. */
    const char **found = bsearch(&key, names, 5, sizeof names[0], by_name);
    printf("%s %s %s, fig at %d\n", names[0], names[2], names[4], found ? (int)(found - names) : -1);

    /* Returns 0 on the direct call, which starts dive, and a second time with 50 from longjmp,
       which skips it. */
    int r = setjmp(top);
    if (r == 0) dive(0);
    printf("longjmp %d from depth %d\n", r, depth);

    /* Quotients truncate toward zero and remainders follow the dividend: -17 / 5 gives -3 and -2. */
    div_t d = div(-17, 5);
    ldiv_t ld = ldiv(1000000000007L, -3L);
    lldiv_t lld = lldiv(-9000000000000000000LL, 7LL);
    printf("div %d %d ldiv %ld %ld lldiv %lld %lld abs %d %ld\n", d.quot, d.rem, ld.quot, ld.rem, lld.quot, lld.rem,
           abs(-3), labs(-4L));

    /* Library functions do not reset errno on success, so it is cleared before each call whose
       error is tested. */
    errno = 0;
    /* Too large for a long, so strtol returns LONG_MAX and sets ERANGE. */
    long big = strtol("123456789012345678901234", NULL, 10);
    printf("strtol %ld ERANGE %d\n", big, errno == ERANGE);
    errno = 0;
    double root = sqrt(-1.0);
    printf("sqrt nan %d EDOM %d %s\n", isnan(root) != 0, errno == EDOM, strerror(ERANGE));
    FILE *missing = fopen("/nonexistent/file", "r");
    printf("fopen %d ENOENT %d\n", missing == NULL, errno == ENOENT);

    int classes[8] = {0};
    /* EOF (-1) and 0 to 255 are the whole domain of the ctype functions. Results are compared with
       0 because any nonzero value may mean true; in the C locale the first count is 52. */
    for (int c = -1; c < 256; c++) {
        classes[0] += isalpha(c) != 0;
        classes[1] += isdigit(c) != 0;
        classes[2] += isspace(c) != 0;
        classes[3] += ispunct(c) != 0;
        classes[4] += isxdigit(c) != 0;
        classes[5] += iscntrl(c) != 0;
        classes[6] += toupper(c) != c;
        classes[7] += tolower(c) != c;
    }
    for (int i = 0; i < 8; i++) printf("%d ", classes[i]);
    printf("\n");

    char buf[64];
    strcpy(buf, "portable");
    strcat(buf, " capsules");
    printf("%s %zu %d %s %s\n", buf, strlen(buf), memcmp("abc", "abd", 3) < 0, strstr(buf, "cap"),
           strrchr(buf, 'p'));
    /* strtok overwrites the space in buf with a null, so the whole string has to be printed before
       this. */
    char *tok = strtok(buf, " ");
    while (tok) {
        printf("<%s>", tok);
        tok = strtok(NULL, " ");
    }
    printf("\n%d %u %ld %.6e %g %x %o %5.1f|%-5d|%+d\n", INT_MIN, UINT_MAX, LONG_MAX, 6.02214076e23, 0.0001,
           255u, 8u, 2.25, 3, 4);
    printf("%.3f %.3f %.3f %.3f %.3f\n", atof("2.5e3"), pow(2.0, 0.5), atan2(1.0, 1.0), fmod(7.5, 2.0),
           floor(-2.5));
    int a, b2;
    printf("sscanf %d: ", sscanf("17,-4", "%d,%d", &a, &b2));
    /* A separate call, since arguments of one printf are evaluated in no fixed order and could be
       read before sscanf fills them. */
    printf("%d %d\n", a, b2);

    time_t when = 1700000000;
    /* gmtime breaks the time down in UTC, so the output does not depend on the machine's time
       zone. */
    struct tm *tm = gmtime(&when);
    char stamp[64];
    strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S %A", tm);
    printf("%s yday %d mktime-free %ld\n", stamp, tm->tm_yday, (long)difftime(when + 60, when));

    signal(SIGINT, on_signal);
    /* raise returns only after the handler has run, so caught is already set when printed. */
    raise(SIGINT);
    printf("caught %d\n", caught);

    setlocale(LC_ALL, "C");
    printf("decimal point '%s'\n", localeconv()->decimal_point);

    int *grow = malloc(4 * sizeof *grow);
    for (int i = 0; i < 4; i++) grow[i] = i * i;
    /* The first four ints survive the move, so grow[3] is still 9; the rest are indeterminate
       until written. */
    grow = realloc(grow, 1000 * sizeof *grow);
    grow[999] = 7;
    int *zeros = calloc(10, sizeof *zeros);
    printf("memory %d %d %d\n", grow[3], grow[999], zeros[9]);
    free(grow);
    free(zeros);
    printf("MB_CUR_MAX %d RAND_MAX %d BUFSIZ %d EOF %d\n", (int)MB_CUR_MAX, RAND_MAX, BUFSIZ, EOF);
    atexit(goodbye);
    /* Pushes buffered stdout out before the stderr line, keeping their order when both go to one
       place; goodbye prints later still, after main returns. */
    fflush(stdout);
    fprintf(stderr, "to stderr\n");
    return 0;
}
