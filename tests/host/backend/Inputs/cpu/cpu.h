/* A CPU-bound program in several files: the hot loops of main.c call small
   functions defined elsewhere, so that building the whole program at once
   has something to gain. Every part prints a checksum, which must not
   depend on the compiler that built it. */
#ifndef CPU_H
#define CPU_H

#include <stddef.h>
#include <stdint.h>

/* vec.c: a growable array of integers behind accessor functions. */
typedef struct {
    int64_t *items;
    size_t len, cap;
} vec;
void vec_init(vec *v);
void vec_push(vec *v, int64_t x);
int64_t vec_get(const vec *v, size_t i);
void vec_set(vec *v, size_t i, int64_t x);
size_t vec_len(const vec *v);
void vec_free(vec *v);

/* hash.c: an open-addressing table counting keys. */
typedef struct {
    uint64_t *keys;
    uint32_t *counts;
    size_t mask, used;
} table;
uint64_t hash_key(uint64_t k);
void table_init(table *t, size_t log2_size);
void table_add(table *t, uint64_t key);
uint32_t table_count(const table *t, uint64_t key);
void table_free(table *t);

/* sort.c: a merge sort through a comparison function. */
typedef int (*compare_fn)(int64_t a, int64_t b);
int compare_up(int64_t a, int64_t b);
void merge_sort(int64_t *a, size_t n, compare_fn cmp);

/* interp.c: a stack machine running a small program. */
enum { OP_PUSH, OP_ADD, OP_MUL, OP_MOD, OP_DUP, OP_OVER, OP_SWAP, OP_DEC, OP_POP, OP_JNZ, OP_HALT };
typedef struct {
    int op;
    int64_t arg;
} insn;
int64_t run_program(const insn *code, int64_t start);

/* body.c: floating-point particles. */
typedef struct {
    double x, y, z, vx, vy, vz, m;
} body;
double body_step(body *b, int n, double dt);
double body_energy(const body *b, int n);

#endif
