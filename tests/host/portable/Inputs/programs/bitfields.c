/* Structs of bit-fields whose storage the producer lays out itself: runs of
   bit-fields over 64 bits, mixed widths, a run after a char array, a run at
   an offset its width does not divide, packed structs, unions of them and
   arrays of each; globals with initialisers, locals, copies, and structs
   passed and returned by value. Each prints its fields, its size and the
   bytes it holds, which the targets must all lay out as C does. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

/* 96 bits of contiguous fields, the last one whole. */
struct run96 { unsigned a : 20, b : 12, c : 32, d : 32; };
/* ...and a member after them, in the tail of the run's storage unit. */
struct run96c { unsigned a : 20, b : 12, c : 32, d : 32; char e; };
/* 160 bits: more than any integer a target aligns. */
struct run160 { unsigned a : 20, b : 12, c : 20, d : 12, e : 20, f : 12, g : 20, h : 12, i : 20, j : 12; };
/* A 104-bit run of long fields, then whole longs. */
struct runlong { long a : 40, b : 24, c : 40; long g; long h; };
/* A 128-bit run after a long: storage at 8 of a 16-byte unit. */
struct run128 { long x; unsigned a : 32, b : 32, c : 32, d : 32; };
/* Mixed widths and signedness, with a zero-width field between. */
struct mixed { signed char k; long long x : 50; int y : 7; int z : 29; short w : 3; unsigned : 0; unsigned q : 9; };
/* A run after a char array, at an odd offset. */
struct afterchars { char s[3]; long x : 40; int y : 12; };
/* A run that starts in the middle of an int. */
struct middle { short h; unsigned long v : 44; unsigned long u : 44; };

#pragma pack(push, 1)
struct packed { signed a : 3; unsigned b : 27; long long c; unsigned d : 30, e : 30, f : 30; char g; };
#pragma pack(pop)

union either { struct run96 r; struct afterchars s; long z : 33; };
struct holder { struct run96c v[3]; union either u[2]; struct packed p[2]; char tail; };

static void bytes(const char* name, const void* p, size_t n) {
    const unsigned char* b = p;
    size_t i;
    printf("%s %zu:", name, n);
    for (i = 0; i < n; i++) printf(" %02x", b[i]);
    printf("\n");
}

static struct run96c bump(struct run96c v) {
    v.a += 1;
    v.d -= 1;
    v.e = (char)(v.e + 2);
    return v;
}

static long long sum_packed(const struct packed* p) { return p->a + p->b + p->c + p->d + p->e + p->f + p->g; }

static struct mixed make_mixed(int i) {
    struct mixed m;
    memset(&m, 0, sizeof m);
    m.k = (signed char)-i;
    m.x = -1125899906842LL * i;
    m.y = -i;
    m.z = 268435455 - i;
    m.w = (short)(i % 4 - 2);
    m.q = 500u + (unsigned)i;
    return m;
}

struct run96 g96 = {0xfffff, 0xabc, 0x12345678, 0x9abcdef0};
struct run160 g160 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
struct runlong glong = {-1, 2, -3, 4, 5};
struct run128 g128 = {-7, 1, 2, 3, 4};
struct afterchars gchars = {{'a', 'b', 'c'}, -123456789012L, -5};
struct middle gmiddle = {-2, 0xfffffffffffUL, 0x123456789abUL};
struct packed gpacked[2] = {{-3, 100000, -1, 1, 2, 3, 'x'}, {2, 7, 1LL << 40, 1073741823, 0, 5, 'y'}};
union either geither = {{1, 2, 3, 4}};
struct holder gholder = {{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}, {{{11, 12, 13, 14}}}, {{1, 2, 3, 4, 5, 6, 'p'}}, 'z'};

int main(void) {
    struct holder h;
    struct mixed m[3];
    int i;

    printf("run96 %u %u %u %u\n", g96.a, g96.b, g96.c, g96.d);
    printf("run160 %u %u %u %u\n", g160.a, g160.e, g160.i, g160.j);
    printf("runlong %ld %ld %ld %ld %ld\n", (long)glong.a, (long)glong.b, (long)glong.c, glong.g, glong.h);
    printf("run128 %ld %u %u %u %u\n", g128.x, g128.a, g128.b, g128.c, g128.d);
    printf("afterchars %c %ld %d\n", gchars.s[2], (long)gchars.x, gchars.y);
    printf("middle %d %lx %lx\n", gmiddle.h, (unsigned long)gmiddle.v, (unsigned long)gmiddle.u);
    for (i = 0; i < 2; i++) printf("packed %d %lld\n", i, sum_packed(&gpacked[i]));
    printf("either %u %ld\n", geither.r.d, (long)geither.z);
    bytes("g96", &g96, sizeof g96);
    bytes("g160", &g160, sizeof g160);
    bytes("glong", &glong, sizeof glong);
    bytes("g128", &g128, sizeof g128);
    bytes("gchars", &gchars, sizeof gchars);
    bytes("gmiddle", &gmiddle, sizeof gmiddle);
    bytes("gpacked", gpacked, sizeof gpacked);
    bytes("gholder", &gholder, sizeof gholder);

    memset(&h, 0, sizeof h);
    for (i = 0; i < 3; i++) {
        h.v[i].a = (unsigned)i * 99999u;
        h.v[i].d = 0xffffffffu - (unsigned)i;
        h.v[i].e = (char)(i * 3);
        h.v[i] = bump(h.v[i]);
    }
    h.u[1].s.y = -7;
    h.u[1].s.x = 123456789012L;
    h.u[0].z = -5;
    h.p[1] = gpacked[0];
    h.p[1].f = 77;
    h.tail = 'q';
    for (i = 0; i < 3; i++) printf("v %d %u %u %d\n", i, h.v[i].a, h.v[i].d, h.v[i].e);
    printf("u %ld %d %ld\n", (long)h.u[0].z, h.u[1].s.y, (long)h.u[1].s.x);
    printf("p %lld %c\n", sum_packed(&h.p[1]), h.tail);
    bytes("h", &h, sizeof h);

    for (i = 0; i < 3; i++) m[i] = make_mixed(i + 1);
    for (i = 0; i < 3; i++)
        printf("mixed %d %lld %d %d %d %u\n", m[i].k, (long long)m[i].x, m[i].y, m[i].z, m[i].w, m[i].q);
    bytes("m", m, sizeof m);

    printf("sizes %zu %zu %zu %zu %zu %zu %zu %zu %zu %zu %zu\n", sizeof(struct run96), sizeof(struct run96c),
           sizeof(struct run160), sizeof(struct runlong), sizeof(struct run128), sizeof(struct mixed),
           sizeof(struct afterchars), sizeof(struct middle), sizeof(struct packed), sizeof(union either),
           sizeof(struct holder));
    printf("offsets %zu %zu %zu %zu\n", offsetof(struct run96c, e), offsetof(struct holder, u),
           offsetof(struct holder, p), offsetof(struct holder, tail));
    return 0;
}
