/* What the two files of the benchmark share. */
#ifndef MICA_BENCH_H
#define MICA_BENCH_H

#include <stdint.h>

#include "mica/common.h"
#include "mica/num.h"

typedef uint64_t (*bench_fn)(int rounds);

/* Folds v into the checksum h. */
uint64_t bench_mix(uint64_t h, uint64_t v);
/* Appends words of a made-up language, for text that compresses like text,
   until out holds size bytes. */
void bench_text(rng *r, size_t size, strbuf *out);

/* bench_lang.c: the sections for languages and numerics. */
uint64_t bench_regex(int rounds);
uint64_t bench_vm(int rounds);
uint64_t bench_matrix(int rounds);
uint64_t bench_script(int rounds);
uint64_t bench_json(int rounds);

#endif
