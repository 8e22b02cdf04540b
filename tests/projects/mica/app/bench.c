/* The benchmark: a fixed mix of the library's work, CPU-bound and
   deterministic.  Each section prints a checksum of its results, which must
   be the same whatever compiler built the program; the time goes to standard
   error, only with -v. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "app.h"
#include "mica/bigint.h"
#include "mica/codec.h"
#include "mica/containers.h"
#include "mica/json.h"
#include "mica/lang.h"
#include "mica/num.h"
#include "mica/text.h"
#include "mica/vm.h"

typedef uint64_t (*bench_fn)(int rounds);

static uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h * 0x100000001b3ULL;
}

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

/* Words of a made-up language, for text that compresses like text. */
static void make_text(rng *r, size_t size, strbuf *out)
{
    static const char *const syllables[] = {"ka", "lo", "mi", "ne", "ru", "sa", "to", "vi", "en", "or", "ul", "ip"};
    size_t col = 0;
    while (out->len < size) {
        int n = 1 + (int)rng_below(r, 3), k;
        for (k = 0; k < n; k++)
            sb_append(out, syllables[rng_below(r, MICA_ARRAY_LEN(syllables))]);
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
        h = mix(h, crc32_update(0, s.data, s.len));
        /* Long division by a big divisor. */
        big_set_u64(&k, 1);
        for (i = 0; i < 40; i++)
            big_mul_small(&k, &k, 4294967291u);
        big_divmod(&q, &rem, &f, &k);
        h = mix(h, q.n);
        h = mix(h, rem.d[0]);
        /* Fibonacci numbers by repeated addition. */
        big_set_u64(&a, 0);
        big_set_u64(&b, 1);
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
        h = mix(h, rem.n ? rem.d[0] : 0);
        sb_clear(&s);
        big_to_string(&b, &s);
        h = mix(h, crc32_update(0, s.data, s.len));
        big_gcd(&q, &f, &b);
        h = mix(h, q.d[0]);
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
        h = mix(h, crc32_update(0, hex, 64));
        h = mix(h, crc32_update(0, buf, size));
        sb_init(&b64);
        sb_init(&back);
        base64_encode(buf, size / 4, &b64, 1);
        base64_decode(b64.data, b64.len, &back);
        h = mix(h, b64.len);
        h = mix(h, (uint64_t)memcmp(back.data, buf, size / 4) == 0);
        sb_free(&b64);
        sb_free(&back);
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
    make_text(&g, 600000, &text);
    for (r = 0; r < rounds; r++) {
        strbuf packed, back;
        sb_init(&packed);
        sb_init(&back);
        mica_pack((const unsigned char *)text.data, text.len, 6, &packed);
        h = mix(h, packed.len);
        h = mix(h, crc32_update(0, packed.data, packed.len));
        h = mix(h, (uint64_t)mica_unpack((const unsigned char *)packed.data, packed.len, &back));
        h = mix(h, back.len == text.len && memcmp(back.data, text.data, text.len) == 0);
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
            memcpy(work, base, n * sizeof *work);
            sorts[s](work, n, sizeof *work, cmp_int);
            h = mix(h, (uint64_t)is_sorted(work, n, sizeof *work, cmp_int));
            h = mix(h, (uint64_t)work[n / 2] + (uint64_t)work[n / 3]);
        }
        memcpy(work, base, n * sizeof *work);
        qsort(work, n, sizeof *work, cmp_int);
        h = mix(h, (uint64_t)work[n - 1]);
    }
    free(base);
    free(work);
    return h;
}

static uint64_t bench_regex(int rounds)
{
    static const char *const patterns[] = {"ka(lo|mi)+ne", "^[a-z]+ [a-z]+,$", "(ru|sa)[^ ]*\\.", "v.*i.*p", "\\w+en[,.]?$"};
    uint64_t h = 0;
    strbuf text;
    vec lines;
    rng g;
    int r;
    size_t p, i;
    rng_seed(&g, 5);
    sb_init(&text);
    make_text(&g, 120000, &text);
    vec_init(&lines, sizeof(str_span));
    str_lines(text.data, text.len, &lines);
    for (r = 0; r < rounds; r++) {
        for (p = 0; p < MICA_ARRAY_LEN(patterns); p++) {
            const char *err;
            regex *re = re_compile(patterns[p], 0, &err);
            unsigned long hits = 0, where = 0;
            if (!re) {
                /* A pattern the syntax rejects still counts, as its error. */
                h = mix(h, crc32_update(0, err, strlen(err)));
                continue;
            }
            for (i = 0; i < lines.len; i++) {
                str_span l = VEC_GET(str_span, &lines, i);
                size_t s, e;
                if (re_search(re, l.p, l.n, &s, &e)) {
                    hits++;
                    where += s * 3 + e;
                }
            }
            re_free(re);
            h = mix(h, hits);
            h = mix(h, where);
        }
    }
    vec_free(&lines);
    sb_free(&text);
    return h;
}

/* Counts the primes below 30000 with a sieve in the machine's memory, then
   runs a Collatz loop; prints both. */
static const char vm_source[] =
    ".equ N 4000\n"
    "        push 2\n"
    "        store 0           ; i\n"
    "outer:  load 0\n"
    "        push N\n"
    "        lt\n"
    "        jz count\n"
    "        load 0\n"
    "        push 16\n"
    "        add\n"
    "        loadi\n"
    "        jnz next          ; already crossed out\n"
    "        load 0\n"
    "        dup\n"
    "        mul\n"
    "        store 1           ; j = i * i\n"
    "inner:  load 1\n"
    "        push N\n"
    "        lt\n"
    "        jz next\n"
    "        push 1\n"
    "        load 1\n"
    "        push 16\n"
    "        add\n"
    "        storei\n"
    "        load 1\n"
    "        load 0\n"
    "        add\n"
    "        store 1\n"
    "        jmp inner\n"
    "next:   load 0\n"
    "        inc 1\n"
    "        store 0\n"
    "        jmp outer\n"
    "count:  push 0\n"
    "        store 2           ; primes\n"
    "        push 2\n"
    "        store 0\n"
    "c1:     load 0\n"
    "        push N\n"
    "        lt\n"
    "        jz collatz\n"
    "        load 0\n"
    "        push 16\n"
    "        add\n"
    "        loadi\n"
    "        jnz c2\n"
    "        load 2\n"
    "        inc 1\n"
    "        store 2\n"
    "c2:     load 0\n"
    "        inc 1\n"
    "        store 0\n"
    "        jmp c1\n"
    "collatz: load 2\n"
    "        print\n"
    "        push 0\n"
    "        store 3           ; total steps\n"
    "        push 1\n"
    "        store 0\n"
    "k1:     load 0\n"
    "        push 3000\n"
    "        lt\n"
    "        jz done\n"
    "        load 0\n"
    "k2:     dup\n"
    "        push 1\n"
    "        eq\n"
    "        jnz k4\n"
    "        load 3\n"
    "        inc 1\n"
    "        store 3\n"
    "        dup\n"
    "        push 1\n"
    "        and\n"
    "        jz k3\n"
    "        push 3\n"
    "        mul\n"
    "        inc 1\n"
    "        jmp k2\n"
    "k3:     push 1\n"
    "        shr\n"
    "        jmp k2\n"
    "k4:     pop\n"
    "        load 0\n"
    "        inc 1\n"
    "        store 0\n"
    "        jmp k1\n"
    "done:   load 3\n"
    "        print\n"
    "        halt\n";

static uint64_t bench_vm(int rounds)
{
    uint64_t h = 0;
    vm_program prog;
    char err[128];
    int r;
    if (vm_assemble(vm_source, sizeof vm_source - 1, &prog, err, sizeof err) != 0)
        return mix(0, crc32_update(0, err, strlen(err)));
    for (r = 0; r < rounds; r++) {
        strbuf out;
        vm_result res;
        sb_init(&out);
        vm_run(&prog, &out, 0, &res);
        h = mix(h, crc32_update(0, out.data, out.len));
        h = mix(h, res.steps);
        sb_free(&out);
    }
    vm_program_free(&prog);
    return h;
}

static uint64_t bench_matrix(int rounds)
{
    uint64_t h = 0;
    int n = 90, i, j, r;
    rng g;
    for (r = 0; r < rounds; r++) {
        matrix *m = mat_new(n, n), *inv, *prod;
        double *b = mica_xmalloc((size_t)n * sizeof *b), *x = mica_xmalloc((size_t)n * sizeof *x), err = 0;
        cplx *sig;
        size_t k, fn = 4096;
        rng_seed(&g, 100 + (uint64_t)r);
        /* Diagonally dominant, so well conditioned and the rounded results
           are the same under any correct floating point. */
        for (i = 0; i < n; i++) {
            for (j = 0; j < n; j++)
                MAT(m, i, j) = rng_double(&g) - 0.5;
            MAT(m, i, i) += n;
            b[i] = rng_double(&g);
        }
        mat_solve(m, b, x);
        for (i = 0; i < n; i++)
            h = mix(h, (uint64_t)llround(x[i] * 1e6));
        inv = mat_inverse(m);
        prod = mat_mul(m, inv);
        for (i = 0; i < n; i++)
            err += fabs(MAT(prod, i, i) - 1.0);
        h = mix(h, err < 1e-9);
        h = mix(h, (uint64_t)llround(mat_norm_inf(inv) * 1e6));
        mat_free(m);
        mat_free(inv);
        mat_free(prod);
        free(b);
        free(x);
        /* A signal of two tones: the FFT must find them. */
        sig = mica_xmalloc(fn * sizeof *sig);
        for (k = 0; k < fn; k++) {
            sig[k].re = sin(2 * 3.141592653589793 * 50 * (double)k / (double)fn) +
                        0.5 * cos(2 * 3.141592653589793 * 300 * (double)k / (double)fn);
            sig[k].im = 0;
        }
        fft(sig, fn, 0);
        for (k = 0; k < fn / 2; k++) {
            double mag = sqrt(sig[k].re * sig[k].re + sig[k].im * sig[k].im);
            if (mag > 100)
                h = mix(h, k * 1000 + (uint64_t)llround(mag));
        }
        free(sig);
    }
    return h;
}

static const char script_source[] =
    "fn fib(n) { if n < 2 { return n; } return fib(n - 1) + fib(n - 2); }\n"
    "fn collatz(n) { let steps = 0; while n != 1 { if n % 2 == 0 { n = n / 2; } else { n = 3 * n + 1; } steps = steps + 1; } return steps; }\n"
    "let total = 0;\n"
    "for i in range(1, 1500) { total = total + collatz(i); }\n"
    "print fib(20), total;\n"
    "let words = split(\"the quick brown fox jumps over the lazy dog\");\n"
    "let acc = [];\n"
    "for w in words { push(acc, upper(w) + str(len(w))); }\n"
    "print join(sort(acc), \"-\");\n"
    "let big = 1;\n"
    "for i in range(1, 120) { big = big * i; }\n"
    "print len(str(big)), big % 1000003;\n";

typedef struct sink {
    uint64_t h;
} sink;

static void to_sink(void *ctx, const char *s, size_t n)
{
    sink *k = ctx;
    k->h = mix(k->h, crc32_update(0, s, n));
}

static uint64_t bench_script(int rounds)
{
    sink k = {0};
    int r;
    for (r = 0; r < rounds; r++) {
        interp *in = interp_new();
        interp_set_output(in, to_sink, &k);
        if (interp_run(in, script_source, sizeof script_source - 1) != 0)
            k.h = mix(k.h, crc32_update(0, interp_error(in), strlen(interp_error(in))));
        k.h = mix(k.h, in->steps);
        interp_free(in);
    }
    return k.h;
}

static uint64_t bench_json(int rounds)
{
    uint64_t h = 0;
    strbuf doc;
    rng g;
    int r, i;
    rng_seed(&g, 17);
    sb_init(&doc);
    sb_append(&doc, "{\"items\": [");
    for (i = 0; i < 2000; i++) {
        /* Drawn one by one: the order in which a call's arguments are
           evaluated is up to the compiler. */
        unsigned name = rng_below(&g, 100000), whole = rng_below(&g, 1000), cents = rng_below(&g, 100);
        unsigned tag = rng_below(&g, 10), ok = rng_below(&g, 2), mant = rng_below(&g, 1000);
        unsigned expo = rng_below(&g, 5);
        mica_format(&doc, "%s{\"id\": %d, \"name\": \"item-%u\", \"price\": %u.%02u, \"tags\": [\"a\", \"b%u\"], "
                    "\"ok\": %s, \"ratio\": %ue-%u}",
                    i ? ", " : "", i, name, whole, cents, tag, ok ? "true" : "false", mant, expo);
    }
    sb_append(&doc, "], \"note\": \"caf\\u00e9 \\ud83d\\ude00\"}");
    for (r = 0; r < rounds; r++) {
        json_error err;
        json_value *v = json_parse(doc.data, doc.len, &err);
        strbuf out;
        sb_init(&out);
        if (v) {
            json_write(v, JSON_PRETTY | JSON_SORT_KEYS, &out);
            h = mix(h, crc32_update(0, out.data, out.len));
            json_free(v);
        } else {
            h = mix(h, (uint64_t)err.line);
        }
        sb_free(&out);
    }
    sb_free(&doc);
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
            if (!avl_insert(&tree, k, NULL))
                free(k);
            heap_push(&pq, &v);
        }
        h = mix(h, t.count);
        h = mix(h, tree.count);
        for (i = 0; i < 20000; i++) {
            void *old_key;
            snprintf(key, sizeof key, "k%d", i * 2);
            ht_remove(&t, key, NULL);
            if (avl_delete(&tree, key, &old_key, NULL))
                free(old_key);
        }
        h = mix(h, t.count);
        h = mix(h, tree.count);
        h = mix(h, (uint64_t)avl_check(&tree));
        for (i = 0; i < 1000 && heap_pop(&pq, &top); i++)
            h = mix(h, (uint64_t)top);
        ht_free(&t, NULL);
        avl_free(&tree, free_key);
        heap_free(&pq);
    }
    return h;
}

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
        uint64_t h = sections[i].run((int)rounds * sections[i].weight);
        mica_printf("%-8s %016llx\n", sections[i].name, (unsigned long long)h);
        fflush(stdout);
        if (verbose)
            fprintf(stderr, "%-8s %.3f s\n", sections[i].name, now() - t0);
        total = mix(total, h);
    }
    mica_printf("%-8s %016llx\n", "total", (unsigned long long)total);
    if (verbose)
        fprintf(stderr, "%-8s %.3f s\n", "total", now() - start);
    return 0;
}
