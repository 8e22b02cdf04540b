/* The benchmark's sections for languages and numerics: regular
   expressions, the stack machine, linear algebra and the FFT, the script
   interpreter and JSON. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "bench.h"
#include "mica/codec.h"
#include "mica/json.h"
#include "mica/lang.h"
#include "mica/num.h"
#include "mica/text.h"
#include "mica/vm.h"

/* Runs the regular expression, stack machine, matrix, script and JSON code on fixed input and
   returns a checksum for each section. Input is a constant program or data drawn from a generator
   with a fixed seed, and the same work is repeated for the given number of rounds. Errors from
   compiling, assembling, running or parsing don't stop the benchmark: their text or line number is
   folded in, so they show up as a different sum. Floating-point results are rounded or compared
   with a limit first, because their last bits may vary between compilers. */
uint64_t bench_regex(int rounds)
{
    /* The second pattern wants a line of just two words, but a full line from bench_text has at
       least ten, so it measures searches that fail. The others look for matches inside a line or
       at its end. */
    static const char *const patterns[] = {"ka(lo|mi)+ne", "^[a-z]+ [a-z]+,$", "(ru|sa)[^ ]*\\.", "v.*i.*p", "\\w+en[,.]?$"};
    uint64_t h = 0;
    strbuf text;
    vec lines;
    rng g;
    int r;
    size_t p, i;
    rng_seed(&g, 5);
    sb_init(&text);
    bench_text(&g, 120000, &text);
    vec_init(&lines, sizeof(str_span));
    str_lines(text.data, text.len, &lines);
    for (r = 0; r < rounds; r++) {
        for (p = 0; p < MICA_ARRAY_LEN(patterns); p++) {
            const char *err;
            /* Compiling inside the loop makes it part of the measured work in each round. */
            regex *re = re_compile(patterns[p], 0, &err);
            unsigned long hits = 0, where = 0;
            if (!re) {
                /* A pattern the syntax rejects still counts, as its error. */
                h = bench_mix(h, crc32_update(0, err, strlen(err)));
                continue;
            }
            for (i = 0; i < lines.len; i++) {
                str_span l = VEC_GET(str_span, &lines, i);
                size_t s, e;
                /* The start counts three times and the end once, so a match that moves changes the
                   sum: 4 to 10 adds 22, 5 to 10 adds 25. */
                if (re_search(re, l.p, l.n, &s, &e)) {
                    hits++;
                    where += s * 3 + e;
                }
            }
            re_free(re);
            h = bench_mix(h, hits);
            h = bench_mix(h, where);
        }
    }
    vec_free(&lines);
    sb_free(&text);
    return h;
}

/* Counts the primes below 4000 with a sieve in the machine's memory, then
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

/* The program keeps its variables in cells 0 to 3 and the flag for number i in cell 16 + i, so the
   sieve can't overwrite them. It prints 550 for the primes below 4000, then the total of Collatz
   steps for the starts 1 to 2999. */
uint64_t bench_vm(int rounds)
{
    uint64_t h = 0;
    vm_program prog;
    char err[128];
    int r;
    /* The size leaves out the string's terminating null. If assembly fails there is nothing to
       run, and the error text alone makes up the checksum. */
    if (vm_assemble(vm_source, sizeof vm_source - 1, &prog, err, sizeof err) != 0)
        return bench_mix(0, crc32_update(0, err, strlen(err)));
    for (r = 0; r < rounds; r++) {
        strbuf out;
        vm_result res;
        sb_init(&out);
        vm_run(&prog, &out, 0, &res);
        h = bench_mix(h, crc32_update(0, out.data, out.len));
        /* The step count catches a change in how the program is executed even when it prints the
           same numbers. */
        h = bench_mix(h, res.steps);
        sb_free(&out);
    }
    vm_program_free(&prog);
    return h;
}

uint64_t bench_matrix(int rounds)
{
    uint64_t h = 0;
    int n = 90, i, j, r;
    rng g;
    for (r = 0; r < rounds; r++) {
        matrix *m = mat_new(n, n), *inv, *prod;
        double *b = mica_xmalloc((size_t)n * sizeof *b), *x = mica_xmalloc((size_t)n * sizeof *x), err = 0;
        cplx *sig;
        size_t k, fn = 4096;
        /* The seed depends on the round, so rounds work on different matrices while round r gets
           the same one in each run. */
        rng_seed(&g, 100 + (uint64_t)r);
        /* Diagonally dominant, so well conditioned and the rounded results
           are the same under any correct floating point. */
        for (i = 0; i < n; i++) {
            for (j = 0; j < n; j++)
                MAT(m, i, j) = rng_double(&g) - 0.5;
            /* With draws between 0 and 1, the 89 other entries of a row add up to at most 44.5 in
               size, against at least 89.5 on the diagonal. */
            MAT(m, i, i) += n;
            b[i] = rng_double(&g);
        }
        /* The matrix is used again for the inverse and the product, so mat_solve must leave it
           unchanged. */
        mat_solve(m, b, x);
        /* Six decimals are kept, so 0.0123456789 counts as 12346. A negative value wraps when made
           unsigned, which C defines. */
        for (i = 0; i < n; i++)
            h = bench_mix(h, (uint64_t)llround(x[i] * 1e6));
        inv = mat_inverse(m);
        prod = mat_mul(m, inv);
        for (i = 0; i < n; i++)
            err += fabs(MAT(prod, i, i) - 1.0);
        /* Only the yes or no is folded in, since the exact error depends on how the compiler
           orders and rounds the arithmetic. */
        h = bench_mix(h, err < 1e-9);
        h = bench_mix(h, (uint64_t)llround(mat_norm_inf(inv) * 1e6));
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
        /* The upper half of a real signal's spectrum mirrors the lower, so half is enough. With an
           unscaled transform the sine gives 4096 / 2 = 2048 at bin 50 and the half-size cosine
           1024 at bin 300, folded in as 52048 and 301024. The limit of 100 drops rounding noise in
           the other bins. */
        for (k = 0; k < fn / 2; k++) {
            double mag = sqrt(sig[k].re * sig[k].re + sig[k].im * sig[k].im);
            if (mag > 100)
                h = bench_mix(h, k * 1000 + (uint64_t)llround(mag));
        }
        free(sig);
    }
    return h;
}

/* Covers recursion, nested loops, strings, lists and large numbers. The product passes 64 bits at
   its 21st factor, so exact results need bigger integers; in the word list "quick" becomes
   "QUICK5". */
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

/* One CRC is folded in per call, so the checksum depends on how the interpreter divides its output
   into calls as well as on the text. */
static void to_sink(void *ctx, const char *s, size_t n)
{
    sink *k = ctx;
    k->h = bench_mix(k->h, crc32_update(0, s, n));
}

uint64_t bench_script(int rounds)
{
    sink k = {0};
    int r;
    for (r = 0; r < rounds; r++) {
        /* A new interpreter per round keeps variables of one round out of the next; k lives
           outside the loop and gathers the output of them all. */
        interp *in = interp_new();
        interp_set_output(in, to_sink, &k);
        if (interp_run(in, script_source, sizeof script_source - 1) != 0)
            k.h = bench_mix(k.h, crc32_update(0, interp_error(in), strlen(interp_error(in))));
        /* The steps are read before interp_free, and count after a failed run too. */
        k.h = bench_mix(k.h, in->steps);
        interp_free(in);
    }
    return k.h;
}

uint64_t bench_json(int rounds)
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
        /* Two digits for the cents keep the value right: 12 and 5 give 12.05, not 12.5. The comma
           goes before every item but the first, so none is left hanging at the end. */
        mica_format(&doc, "%s{\"id\": %d, \"name\": \"item-%u\", \"price\": %u.%02u, \"tags\": [\"a\", \"b%u\"], "
                    "\"ok\": %s, \"ratio\": %ue-%u}",
                    i ? ", " : "", i, name, whole, cents, tag, ok ? "true" : "false", mant, expo);
    }
    /* The doubled backslashes leave the escapes for the JSON parser to decode. The last two are a
       surrogate pair, which stands for one character. */
    sb_append(&doc, "], \"note\": \"caf\\u00e9 \\ud83d\\ude00\"}");
    for (r = 0; r < rounds; r++) {
        json_error err;
        json_value *v = json_parse(doc.data, doc.len, &err);
        strbuf out;
        sb_init(&out);
        if (v) {
            json_write(v, JSON_PRETTY | JSON_SORT_KEYS, &out);
            h = bench_mix(h, crc32_update(0, out.data, out.len));
            json_free(v);
        } else {
            /* Without a tree there is nothing to write or free, so the line of the error stands in
               for the output. */
            h = bench_mix(h, (uint64_t)err.line);
        }
        sb_free(&out);
    }
    sb_free(&doc);
    return h;
}
