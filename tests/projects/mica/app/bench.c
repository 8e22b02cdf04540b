/* The benchmark: a fixed mix of the library's work, CPU-bound and
   deterministic.  Each section prints a checksum of its results, which must
   be the same whatever compiler built the program; the time goes to standard
   error, only with -v. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "app.h"
#include "bench.h"
#include "mica/bigint.h"
#include "mica/codec.h"
#include "mica/containers.h"
#include "mica/num.h"
#include "mica/text.h"

/* Runs ten sections of library work and folds their results into 64-bit checksums with bench_mix,
   whose outcome depends on the order of the values as well as on the values. cmd_bench walks the
   sections table, prints one checksum per section and folds these into a total. Sections that need
   random data seed their own generator with a fixed number, so they don't depend on what ran
   before them. A changed seed, draw order, size or weight therefore changes the printed sums. */
uint64_t bench_mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0x100000001b3ULL;
}

/* Only differences between two calls mean anything. The monotonic clock isn't moved by changes to
   the system time; the fallback measures processor time instead of elapsed time. */
static double now(void)
{
#if defined(MICA_HAVE_CLOCK_GETTIME) && MICA_HAVE_CLOCK_GETTIME
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
#else
    return (double)clock() / CLOCKS_PER_SEC;
#endif
}

/* The length is tested before a word is added, so the text can pass size by up to 7 bytes: three
   syllables, a comma and a newline added at size - 1. */
void bench_text(rng *r, size_t size, strbuf *out)
{
    static const char *const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "en", "or", "ul", "ip"};
    size_t col = 0;
    while (out->len < size) {
        int n = 1 + (int)rng_below(r, 3), k;
        for (k = 0; k < n; k++)
            sb_append(out, syllables[rng_below(r, MICA_ARRAY_LEN(syllables))]);
        /* This relies on all syllables having two letters: three of them and the separator make 7
           columns. A line breaks once col passes 64, so it holds at most 71 characters before its
           newline. */
        col += (size_t)n * 2 + 1;
        if (col > 64) {
            sb_putc(out, rng_below(r, 8) == 0 ? '.' : ',');
            sb_putc(out, '\n');
            col = 0;
        } else {
            sb_putc(out, ' ');
        }
    }
}

static uint64_t bench_bigint(int rounds)
{
    uint64_t h = 0;
    int r;
    for (r = 0; r < rounds; r++) {
        bigint f, k, q, rem, a, b;
        strbuf s;
        unsigned i;
        big_init(&f);
        big_init(&k);
        big_init(&q);
        big_init(&rem);
        big_init(&a);
        big_init(&b);
        sb_init(&s);
        /* 1500! and its decimal form, which divides by 10^9 repeatedly. */
        big_set_u64(&f, 1);
        for (i = 2; i <= 1500; i++)
            big_mul_small(&f, &f, i);
        big_to_string(&f, &s);
        h = bench_mix(h, crc32_update(0, s.data, s.len));
        /* Long division by a big divisor. */
        big_set_u64(&k, 1);
        /* The divisor has about 1280 bits, against more than 13000 for 1500!, so the division is a
           long one. Its prime factor is greater than 1500, so the remainder can't be zero and
           rem.d[0] exists below. */
        for (i = 0; i < 40; i++)
            big_mul_small(&k, &k, 4294967291u);
        big_divmod(&q, &rem, &f, &k);
        h = bench_mix(h, q.n);
        h = bench_mix(h, rem.d[0]);
        /* Fibonacci numbers by repeated addition. */
        big_set_u64(&a, 0);
        big_set_u64(&b, 1);
        /* After i steps a is F(i) and b is F(i + 1): 0, 1 becomes 1, 1 and then 1, 2. The structs
           are exchanged by plain assignment, so t ends as a mere copy of b and must not be freed
           as well. */
        for (i = 0; i < 8000; i++) {
            bigint t;
            big_add(&a, &a, &b);
            t = a;
            a = b;
            b = t;
        }
        /* A power, and a remainder of it with the factorial's size. */
        big_set_u64(&k, 3);
        big_pow(&k, &k, 5000);
        big_divmod(NULL, &rem, &k, &b);
        /* A zero remainder may have no digit to read, so 0 is folded in for it. */
        h = bench_mix(h, rem.n ? rem.d[0] : 0);
        sb_clear(&s);
        big_to_string(&b, &s);
        h = bench_mix(h, crc32_update(0, s.data, s.len));
        big_gcd(&q, &f, &b);
        h = bench_mix(h, q.d[0]);
        big_free(&f);
        big_free(&k);
        big_free(&q);
        big_free(&rem);
        big_free(&a);
        big_free(&b);
        sb_free(&s);
    }
    return h;
}

static uint64_t bench_digest(int rounds)
{
    uint64_t h = 0;
    size_t size = 1 << 20, i;
    unsigned char *buf = mica_xmalloc(size);
    rng g;
    int r;
    rng_seed(&g, 7);
    for (i = 0; i < size; i++)
        buf[i] = (unsigned char)(rng_next(&g) >> 56);
    for (r = 0; r < rounds; r++) {
        char hex[65];
        strbuf b64, back;
        sha256_hex(buf, size, hex);
        h = bench_mix(h, crc32_update(0, hex, 64));
        h = bench_mix(h, crc32_update(0, buf, size));
        sb_init(&b64);
        sb_init(&back);
        /* A quarter of the buffer is 262144 bytes, one more than a multiple of 3, so the encoding
           ends in padding and the decoder has to handle it. */
        base64_encode(buf, size / 4, &b64, 1);
        base64_decode(b64.data, b64.len, &back);
        h = bench_mix(h, b64.len);
        h = bench_mix(h, (uint64_t)memcmp(back.data, buf, size / 4) == 0);
        sb_free(&b64);
        sb_free(&back);
        /* Flipping one bit gives the next round different input to hash, and the remainder keeps
           the index inside the buffer however many rounds are asked for. */
        buf[r % size] ^= 1;
    }
    free(buf);
    return h;
}

static uint64_t bench_pack(int rounds)
{
    uint64_t h = 0;
    strbuf text;
    rng g;
    int r;
    rng_seed(&g, 11);
    sb_init(&text);
    bench_text(&g, 600000, &text);
    for (r = 0; r < rounds; r++) {
        strbuf packed, back;
        sb_init(&packed);
        sb_init(&back);
        mica_pack((const unsigned char *)text.data, text.len, 6, &packed);
        h = bench_mix(h, packed.len);
        h = bench_mix(h, crc32_update(0, packed.data, packed.len));
        /* The return code is folded in along with the comparison below, so a failed unpacking
           changes the checksum instead of stopping the run. */
        h = bench_mix(h, (uint64_t)mica_unpack((const unsigned char *)packed.data, packed.len, &back));
        h = bench_mix(h, back.len == text.len && memcmp(back.data, text.data, text.len) == 0);
        sb_free(&packed);
        sb_free(&back);
    }
    sb_free(&text);
    return h;
}

static uint64_t bench_sort(int rounds)
{
    uint64_t h = 0;
    size_t n = 200000, i;
    int *base = mica_xmalloc(n * sizeof *base), *work = mica_xmalloc(n * sizeof *work);
    rng g;
    int r;
    rng_seed(&g, 3);
    for (i = 0; i < n; i++)
        base[i] = (int)rng_below(&g, 1000000);
    for (r = 0; r < rounds; r++) {
        static void (*const sorts[])(void *, size_t, size_t, mica_cmp_fn) = {quick_sort, merge_sort, heap_sort};
        size_t s;
        for (s = 0; s < MICA_ARRAY_LEN(sorts); s++) {
            /* Sorting is done in place, so the unsorted numbers are copied back before each sort
               to give them all the same work. */
            memcpy(work, base, n * sizeof *work);
            sorts[s](work, n, sizeof *work, cmp_int);
            h = bench_mix(h, (uint64_t)is_sorted(work, n, sizeof *work, cmp_int));
            /* Equal ints can't be told apart, so stable and unstable sorts must agree on the
               elements at these positions. */
            h = bench_mix(h, (uint64_t)work[n / 2] + (uint64_t)work[n / 3]);
        }
        memcpy(work, base, n * sizeof *work);
        qsort(work, n, sizeof *work, cmp_int);
        h = bench_mix(h, (uint64_t)work[n - 1]);
    }
    free(base);
    free(work);
    return h;
}

static int cmp_key(const void *a, const void *b)
{
    return strcmp(a, b);
}

static void free_key(void *key, void *value)
{
    (void)value;
    free(key);
}

static uint64_t bench_tables(int rounds)
{
    uint64_t h = 0;
    int r, i;
    for (r = 0; r < rounds; r++) {
        hashtab t;
        avl_tree tree;
        heap pq;
        char key[32];
        rng g;
        int top;
        ht_init(&t);
        avl_init(&tree, cmp_key);
        heap_init(&pq, sizeof(int), cmp_int);
        rng_seed(&g, 23);
        for (i = 0; i < 40000; i++) {
            int v = (int)rng_below(&g, 50000);
            char *k;
            snprintf(key, sizeof key, "k%d", v);
            ht_put(&t, key, &t); /* only the keys matter */
            k = mica_xstrdup(key);
            /* With 40000 draws from 50000 values some keys repeat. The tree takes over the copy if
               it inserts it; otherwise the copy is still ours to free. */
            if (!avl_insert(&tree, k, NULL))
                free(k);
            heap_push(&pq, &v);
        }
        h = bench_mix(h, t.count);
        h = bench_mix(h, tree.count);
        /* Removes the even keys from k0 to k39998, whether or not they were drawn. Odd keys and
           those from k40000 up stay, so both containers are left with entries to count and free. */
        for (i = 0; i < 20000; i++) {
            void *old_key;
            snprintf(key, sizeof key, "k%d", i * 2);
            ht_remove(&t, key, NULL);
            /* The tree hands back the key it held, which is the heap copy made above, and old_key
               is set for us only when a key was deleted. */
            if (avl_delete(&tree, key, &old_key, NULL))
                free(old_key);
        }
        h = bench_mix(h, t.count);
        h = bench_mix(h, tree.count);
        h = bench_mix(h, (uint64_t)avl_check(&tree));
        for (i = 0; i < 1000 && heap_pop(&pq, &top); i++)
            h = bench_mix(h, (uint64_t)top);
        ht_free(&t, NULL);
        avl_free(&tree, free_key);
        heap_free(&pq);
    }
    return h;
}

/* The order of the rows matters for the total, though not for the sums of the single sections. */
static const struct section {
    const char *name;
    bench_fn run;
    int weight; /* rounds per round of the whole benchmark */
} sections[] = {
    {"bigint", bench_bigint, 40},
    {"digest", bench_digest, 12},
    {"pack", bench_pack, 1},
    {"sort", bench_sort, 1},
    {"regex", bench_regex, 10},
    {"vm", bench_vm, 20},
    {"matrix", bench_matrix, 120},
    {"script", bench_script, 15},
    {"json", bench_json, 20},
    {"tables", bench_tables, 2},
};

int cmd_bench(int argc, char **argv)
{
    long rounds = 1;
    int c, verbose = 0;
    size_t i;
    uint64_t total = 0;
    double start = now();

    while ((c = getopt(argc, argv, "n:v")) != -1) {
        switch (c) {
        case 'n':
            if (parse_count(optarg, "round count", 1, 1000, &rounds) != 0)
                return 2;
            break;
        case 'v':
            verbose = 1;
            break;
        default:
            return usage_error("bench");
        }
    }
    if (optind != argc)
        return usage_error("bench");
    for (i = 0; i < MICA_ARRAY_LEN(sections); i++) {
        double t0 = now();
        /* The largest product is 1000 rounds times weight 120, or 120000, which fits an int. */
        uint64_t h = sections[i].run((int)rounds * sections[i].weight);
        mica_printf("%-8s %016llx\n", sections[i].name, (unsigned long long)h);
        /* Flushing puts the checksum out before the time that goes to standard error, so the two
           stay in order on a terminal. */
        fflush(stdout);
        if (verbose)
            fprintf(stderr, "%-8s %.3f s\n", sections[i].name, now() - t0);
        total = bench_mix(total, h);
    }
    mica_printf("%-8s %016llx\n", "total", (unsigned long long)total);
    if (verbose)
        fprintf(stderr, "%-8s %.3f s\n", "total", now() - start);
    return 0;
}
