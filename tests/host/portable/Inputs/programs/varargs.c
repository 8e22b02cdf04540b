/* Variable argument lists: the installer's lowering of va_start, va_arg,
   va_copy and va_end to each target's ABI, and aggregates given through
   "...". Enough arguments of each class that some come from registers and
   the rest from the stack. */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

struct small { int x, y; };
struct big { char name[24]; double weight; long id; };

/* A format of our own: i int, l long, p pointer to int, d double, s small
   struct, b big struct. */
static double mixed(const char *kinds, ...) {
    va_list ap;
    double total = 0;
    va_start(ap, kinds);
    for (const char *k = kinds; *k; k++) {
        switch (*k) {
        case 'i': total += va_arg(ap, int); break;
        case 'l': total += (double)va_arg(ap, long); break;
        case 'p': total += *va_arg(ap, int *); break;
        case 'd': total += va_arg(ap, double); break;
        case 's': { struct small s = va_arg(ap, struct small); total += s.x * 10 + s.y; break; }
        case 'b': {
            struct big b = va_arg(ap, struct big);
            total += b.weight + (double)b.id + (double)strlen(b.name);
            break;
        }
        }
        printf("%c %.2f\n", *k, total);
    }
    va_end(ap);
    return total;
}

/* A va_list passed on, to a function of our own and to the C library. */
static long sum_list(int n, va_list ap) {
    long s = 0;
    while (n--) s += va_arg(ap, long);
    return s;
}

static void report(const char *format, ...) {
    va_list ap, again;
    char line[128];
    va_start(ap, format);
    va_copy(again, ap);
    vsnprintf(line, sizeof line, format, ap);
    printf("[%s]\n", line);
    vprintf(format, again);
    printf("\n");
    va_end(again);
    va_end(ap);
}

/* va_copy in a loop: each copy reads the same arguments again. */
static long copies(int n, ...) {
    va_list ap;
    long total = 0;
    va_start(ap, n);
    for (int round = 1; round <= 4; round++) {
        va_list copy;
        va_copy(copy, ap);
        total += round * sum_list(n, copy);
        va_end(copy);
    }
    total += sum_list(n, ap);
    va_end(ap);
    return total;
}

/* Copies kept side by side in an array, each read at its own pace. */
static void interleaved(int n, ...) {
    va_list ap, lists[3];
    va_start(ap, n);
    for (int i = 0; i < 3; i++) va_copy(lists[i], ap);
    for (int step = 0; step < n; step++)
        for (int i = 0; i <= step % 3; i++) printf("%d:%d ", i, va_arg(lists[i], int));
    printf("\n");
    for (int i = 0; i < 3; i++) va_end(lists[i]);
    va_end(ap);
}

static int scan(const char *text, const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = vsscanf(text, format, ap);
    va_end(ap);
    return n;
}

int main(void) {
    int seven = 7, eight = 8;
    struct small s = {3, 4};
    struct big b;
    memset(&b, 0, sizeof b);
    strcpy(b.name, "ballast");
    b.weight = 2.5;
    b.id = 1000000000000L;
    mixed("iiiiiiiiildpd", 1, 2, 3, 4, 5, 6, 7, 8, 9, 1L << 40, 0.5, &seven, 1.25);
    mixed("ddddddddddi", 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 8.5, 9.5, 10.5, -3);
    mixed("sbsplbi", s, b, s, &eight, -5L, b, 11);
    report("%d %s %.3f %ld %c", 42, "text", 3.14159, -7L, 'z');
    printf("copies %ld\n", copies(10, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L));
    interleaved(9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120);
    int day, year;
    char month[16];
    double t;
    printf("scanned %d: ", scan("12 March 2031 36.6", "%d %15s %d %lf", &day, month, &year, &t));
    printf("%d %s %d %.1f\n", day, month, year, t);
    return 0;
}
