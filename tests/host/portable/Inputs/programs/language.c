/* The C language itself: aggregates passed and returned by value between
   the program's own functions, unions, bit-fields, function pointers,
   small integers as parameters and results, 64-bit and unsigned
   arithmetic, floating point, initialisers and the C99 additions that fit. */
#include <inttypes.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

struct pair { int a, b; };
/* Takes 48 bytes where long and double have 8: tag at 24, label at 32, then 3 bytes of padding.
   That is too big for the 16-byte register case below. */
struct wide { double x, y, z; long tag; char label[13]; };
union word { uint32_t u; float f; unsigned char bytes[4]; };
struct twelve { int a, b, c; };
struct sixteen { double d; long l; };
union either { long l; double d; char c[6]; };
/* The zero-width field closes the current unit, so last starts in a new unsigned and the struct
   takes 8 bytes rather than 4. */
struct flags { unsigned ready : 1; unsigned mode : 3; int level : 5; unsigned : 0; unsigned last : 7; };

static struct pair swap(struct pair p) { return (struct pair){p.b, p.a}; }
/* Changes only its own copy: main prints v's label as "Side label" while w's stays "wide label". */
static struct wide scale(struct wide w, double k) {
    w.x *= k;
    w.y *= k;
    w.z *= k;
    w.tag += 1;
    w.label[0] = 'S';
    return w;
}
/* Aggregates of up to 16 bytes travel in registers; so do unions. */
static struct sixteen mix(struct twelve t, union either e, struct sixteen s) {
    /* With main's arguments this gives 1.25 * 3 + 0.5 = 4.25 and 100 + 4 * 5 = 120. */
    struct sixteen r = {s.d * t.a + e.d, s.l + t.b * t.c};
    return r;
}
static union either flip(union either e) {
    /* Touches the byte at the lowest address; on a little-endian target main's ...4748 becomes
       ...4749. */
    e.c[0] = (char)(e.c[0] ^ 1);
    return e;
}
static signed char narrow(signed char c, short s, unsigned char u, bool flag) {
    /* The sum is made in int and cut only here: -100 + 50 + 200 + 1 = 151 comes back as -105, and
       127 + 1 as -128. */
    return (signed char)(c + s + u + flag);
}
/* 30000 * 3 = 90000 does not fit 16 bits and wraps to 24464. */
static unsigned short unsigned_short(unsigned short x) { return (unsigned short)(x * 3); }
static int add(int a, int b) { return a + b; }
static int sub(int a, int b) { return a - b; }
static int (*pick(int which))(int, int) { return which ? add : sub; }
static uint32_t truncated(uint64_t x) { return (uint32_t)x; }
static int negative(void) { return -123456; }

static long fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }

int counter = 5;
/* The designator makes six elements; 3 and 4 are null, which is why main tests words[3] before
   printing it. */
static const char *const words[] = {"zero", "one", "two", [5] = "five"};

int main(void) {
    struct pair p = swap((struct pair){1, 2});
    struct wide w = {1.5, -2.0, 0.25, 41, "wide label"};
    struct wide v = scale(w, 2.0);
    printf("pair %d %d wide %.2f %.2f %.2f %ld %s (%s)\n", p.a, p.b, v.x, v.y, v.z, v.tag, v.label, w.label);

    union either e = {.d = 0.5};
    struct sixteen m = mix((struct twelve){3, 4, 5}, e, (struct sixteen){1.25, 100});
    union either g = flip((union either){.l = 0x4142434445464748L});
    printf("small %.3f %ld %lx\n", m.d, m.l, (unsigned long)g.l);

    union word u;
    u.f = 1.0f;
    /* 1.0f has the bits 3f800000, so little-endian bytes 3 and 0 print as 63 and 0. */
    printf("union %08" PRIx32 " %u %u\n", u.u, u.bytes[3], u.bytes[0]);
    struct flags f = {1, 5, -7, 100};
    printf("bits %u %u %d %u size %zu\n", f.ready, f.mode, f.level, f.last, sizeof f);

    printf("narrow %d %d %u\n", narrow(-100, 50, 200, true), narrow(127, 1, 0, false), unsigned_short(30000));
    char c = (char)200;
    /* Plain char may be signed or not: the first number is -56 or 200 by target, the second 200 on
       both. */
    printf("char %d %d\n", c, (unsigned char)c);
    printf("fp %d %d truncated %u negative %d\n", pick(1)(7, 5), pick(0)(7, 5), truncated(0x1234567890abcdefULL),
           negative());

    int64_t big = INT64_MAX;
    uint64_t ubig = UINT64_MAX;
    uint32_t wrap = 0;
    /* Unsigned arithmetic wraps, so this gives 4294967295. */
    wrap -= 1;
    /* Division truncates toward zero, so the remainder takes the dividend's sign: -17 % 5 is -2. */
    printf("%" PRId64 " %" PRIu64 " %" PRIu32 " %lld %d\n", big, ubig, wrap, (long long)big / -7, -17 % 5);
    /* Shifting a negative value right is implementation-defined; an arithmetic shift gives -4. */
    printf("shifts %d %u %ld\n", -16 >> 2, 0x80000000u >> 31, 1L << 62);
    double third = 1.0 / 3.0;
    float ff = 1.0f / 3.0f;
    printf("float %.17g %.9g %g %g %d\n", third, ff, 1e300 * 1e10, -0.0, (int)-2.7);

    int n = 6;
    int vla[n];
    for (int i = 0; i < n; i++) vla[i] = i * i;
    /* sizeof a variable-length array is worked out at run time: 6 ints, 24 bytes. */
    printf("vla %d %zu offset %zu\n", vla[5], sizeof vla, offsetof(struct wide, tag));
    printf("words %s %s %s\n", words[1], words[5], words[3] ? words[3] : "(none)");
    counter++;
    printf("fib %ld counter %d\n", fib(25), counter);

    int matrix[3][4];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 4; j++) matrix[i][j] = i * 4 + j;
    int total = 0;
    /* Walks the rows as one run of 12 ints, which relies on their being contiguous; 0 to 11 add up
       to 66. */
    for (int *q = &matrix[0][0]; q < &matrix[0][0] + 12; q++) total += *q;
    printf("matrix %d %d\n", total, matrix[2][3]);

    /* 66 % 7 is 3, so the first case is taken. */
    switch (total % 7) {
    case 3: printf("three\n"); break;
    case 2: printf("two\n"); break;
    default: printf("other %d\n", total % 7);
    }
    return 0;
}
