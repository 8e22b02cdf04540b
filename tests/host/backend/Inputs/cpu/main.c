/* cpu [scale]: runs each part scale times (1 by default) and prints its
   checksum; the exit status is 0. */
#include <stdio.h>
#include <stdlib.h>

#include "cpu.h"

/* Must not be zero, since the shifts and XORs in next would then give zero for ever. */
static uint64_t state = 88172645463325252ULL;

/* One sequence serves all the parts that draw numbers, so what a part draws depends on how many
   were drawn before it. */
static uint64_t next(void)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

static uint64_t part_vec(int scale)
{
    vec v;
    uint64_t sum = 0;
    size_t i;
    int round;
    vec_init(&v);
    for (i = 0; i < 20000; i++)
        vec_push(&v, (int64_t)(next() % 1000));
    /* Going upwards, each element uses its left neighbour's new value, so every step depends on
       the one before. Element 0 never changes. */
    for (round = 0; round < 60 * scale; round++)
        for (i = 1; i < vec_len(&v); i++) {
            vec_set(&v, i, (vec_get(&v, i) + vec_get(&v, i - 1) * 3) % 1000003);
            sum += (uint64_t)vec_get(&v, i);
        }
    vec_free(&v);
    return sum;
}

static uint64_t part_hash(int scale)
{
    table t;
    uint64_t sum = 0, k;
    int i;
    /* 65536 slots for at most 40000 different keys leave the table under two thirds full, so
       probing always ends. */
    table_init(&t, 16);
    for (i = 0; i < 200000 * scale; i++)
        table_add(&t, next() % 40000);
    /* Counts are read in key order, not slot order, so the checksum does not depend on where keys
       landed. */
    for (k = 0; k < 40000; k++)
        sum = sum * 31 + table_count(&t, k);
    sum += t.used;
    table_free(&t);
    return sum;
}

static uint64_t part_sort(int scale)
{
    size_t n = 50000, i;
    int64_t *a = malloc(n * sizeof *a);
    uint64_t sum = 0;
    int round;
    if (!a)
        abort();
    for (round = 0; round < 4 * scale; round++) {
        /* Refilled every round, or later rounds would sort an array already in order. */
        for (i = 0; i < n; i++)
            a[i] = (int64_t)(next() % 1000000) - 500000;
        merge_sort(a, n, compare_up);
        /* Samples every 97th element; multiplying by 7 makes the sum depend on order, and negative
           values wrap harmlessly as unsigned. */
        for (i = 0; i < n; i += 97)
            sum = sum * 7 + (uint64_t)a[i];
    }
    free(a);
    return sum;
}

/* Starting with n 2, acc goes 1, 5, 16 and the program returns 16. The pushed 1 before the last
   OP_JNZ makes that jump unconditional, back to index 1. */
static uint64_t part_interp(int scale)
{
    /* With n on the stack: acc = 1; while (n) { acc = (acc * 3 + n) % 1000003; n--; } */
    static const insn code[] = {
        {OP_PUSH, 1},                          /* 0: n acc */
        {OP_PUSH, 3},       {OP_MUL, 0},       /* 1: n acc*3 */
        {OP_OVER, 0},       {OP_ADD, 0},       /* 3: n acc*3+n */
        {OP_PUSH, 1000003}, {OP_MOD, 0},       /* 5: n acc' */
        {OP_SWAP, 0},       {OP_DEC, 0},       /* 7: acc' n-1 */
        {OP_DUP, 0},        {OP_JNZ, 13},      /* 9 */
        {OP_POP, 0},        {OP_HALT, 0},      /* 11: acc' */
        {OP_SWAP, 0},                          /* 13: n-1 acc' */
        {OP_PUSH, 1},       {OP_JNZ, 1},       /* 14 */
    };
    uint64_t sum = 0;
    int i;
    for (i = 0; i < 40 * scale; i++)
        sum = sum * 13 + (uint64_t)run_program(code, 20000 + i);
    return sum;
}

static double part_body(int scale)
{
    body b[40];
    double moved = 0;
    int i;
    for (i = 0; i < 40; i++) {
        /* Coordinates run from 0 to 9.99 and masses from 1 to 10; all particles start at rest. */
        b[i].x = (double)(next() % 1000) / 100;
        b[i].y = (double)(next() % 1000) / 100;
        b[i].z = (double)(next() % 1000) / 100;
        b[i].vx = b[i].vy = b[i].vz = 0;
        b[i].m = 1 + (double)(next() % 10);
    }
    for (i = 0; i < 300 * scale; i++)
        moved += body_step(b, 40, 0.001);
    return moved + body_energy(b, 40);
}

int main(int argc, char **argv)
{
    int scale = argc > 1 ? atoi(argv[1]) : 1;
    /* A missing, non-numeric or negative argument ends up as scale 1. */
    if (scale < 1)
        scale = 1;
    /* Keep this order: moving a part that draws numbers would change the checksums of others. */
    printf("vec    %llu\n", (unsigned long long)part_vec(scale));
    printf("hash   %llu\n", (unsigned long long)part_hash(scale));
    printf("sort   %llu\n", (unsigned long long)part_sort(scale));
    printf("interp %llu\n", (unsigned long long)part_interp(scale));
    printf("body   %.6e\n", part_body(scale));
    return 0;
}
