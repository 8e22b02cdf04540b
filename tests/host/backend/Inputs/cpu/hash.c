/*
 * Counts 64-bit keys in a table whose size is a power of two, so that mask stands in for a modulo.
 * Searches step from slot to slot until they meet the key or an empty slot; the table never grows,
 * so one slot must stay empty for an absent key's search to end.
 */
#include <stdlib.h>

#include "cpu.h"

/* The shifts fold high bits into the low ones, which are all that mask keeps. */
uint64_t hash_key(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ULL;
    return k ^ (k >> 33);
}

void table_init(table *t, size_t log2_size)
{
    size_t n = (size_t)1 << log2_size;
    t->keys = calloc(n, sizeof *t->keys);
    t->counts = calloc(n, sizeof *t->counts);
    if (!t->keys || !t->counts)
        abort();
    t->mask = n - 1;
    t->used = 0;
}

/* Key 0 marks an empty slot: keys are stored plus one. */
void table_add(table *t, uint64_t key)
{
    size_t i = hash_key(key) & t->mask;
    while (t->keys[i] && t->keys[i] != key + 1)
        i = (i + 1) & t->mask;
    if (!t->keys[i]) {
        t->keys[i] = key + 1;
        t->used++;
    }
    t->counts[i]++;
}

uint32_t table_count(const table *t, uint64_t key)
{
    size_t i = hash_key(key) & t->mask;
    while (t->keys[i]) {
        if (t->keys[i] == key + 1)
            return t->counts[i];
        i = (i + 1) & t->mask;
    }
    return 0;
}

void table_free(table *t)
{
    free(t->keys);
    free(t->counts);
}
