/* The string-keyed hash table: open addressing, linear probing, capacity a
   power of two, grown at 70% load counting tombstones. */
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"
#include "mica/containers.h"

/* A tombstone keeps probe chains intact after a removal. */
static char tombstone_key;
/* Only the address matters. Stored keys come from mica_xstrndup, so none can equal it, and it
   differs from the NULL that marks a never-used slot. */
#define TOMBSTONE (&tombstone_key)

/* FNV-1a over four bytes at a time with a final avalanche; the tail falls
   through from the longest remainder down. */
uint32_t ht_hash(const char *s, size_t n)
{
    const unsigned char *p = (const unsigned char *)s;
    uint32_t h = 2166136261u;
    while (n >= 4) {
        uint32_t w = mica_load_le32(p);
        h = (h ^ w) * 16777619u;
        h ^= h >> 15;
        p += 4;
        n -= 4;
    }
    switch (n) {
    case 3:
        h = (h ^ p[2]) * 16777619u;
        /* fall through */
    case 2:
        h = (h ^ p[1]) * 16777619u;
        /* fall through */
    case 1:
        h = (h ^ p[0]) * 16777619u;
        /* fall through */
    default:
        break;
    }
    /* probe keeps only the low bits of the hash, so the high bits are folded down into them here. */
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

void ht_init(hashtab *h)
{
    h->slots = NULL;
    h->cap = 0;
    h->count = 0;
    h->used = 0;
}

/* Frees the stored keys, and the values only when free_value is given. The table ends up as
   ht_init leaves it, ready for reuse. */
void ht_free(hashtab *h, void (*free_value)(void *))
{
    size_t i;
    for (i = 0; i < h->cap; i++) {
        ht_entry *e = &h->slots[i];
        if (e->key && e->key != TOMBSTONE) {
            if (free_value)
                free_value(e->value);
            free(e->key);
        }
    }
    free(h->slots);
    ht_init(h);
}

/* Needs a nonzero power-of-two cap and at least one NULL key, which ends the loop on a miss. With
   cap 16, hash 0x2f starts at slot 15 and then wraps to 0. */
static ht_entry *probe(const hashtab *h, const char *key, uint32_t hash, ht_entry **free_slot)
{
    size_t mask = h->cap - 1, i = hash & mask;
    *free_slot = NULL;
    for (;;) {
        ht_entry *e = &h->slots[i];
        if (!e->key) {
            if (!*free_slot)
                *free_slot = e;
            return NULL;
        }
        if (e->key == TOMBSTONE) {
            /* Remember the first tombstone but keep walking: the key may sit further along, and
               stopping here would let it be inserted twice. */
            if (!*free_slot)
                *free_slot = e;
        } else if (e->hash == hash && strcmp(e->key, key) == 0) {
            return e;
        }
        i = (i + 1) & mask;
    }
}

static void resize(hashtab *h, size_t cap)
{
    ht_entry *old = h->slots;
    size_t oldcap = h->cap, i;
    h->slots = mica_xcalloc(cap, sizeof *h->slots);
    h->cap = cap;
    /* Tombstones are not carried over, so used drops to count. */
    h->used = h->count;
    for (i = 0; i < oldcap; i++) {
        ht_entry *e = &old[i], *dst;
        if (!e->key || e->key == TOMBSTONE)
            continue;
        /* Keys are unique and the new table has no tombstones, so dst is an empty slot. The key
           pointer and stored hash move over as they are. */
        probe(h, e->key, e->hash, &dst);
        *dst = *e;
    }
    free(old);
}

void *ht_get(const hashtab *h, const char *key)
{
    ht_entry *free_slot, *e;
    /* A table with no slots yet must not reach probe, whose mask would be cap - 1 with cap 0. */
    if (!h->count)
        return NULL;
    e = probe(h, key, ht_hash(key, strlen(key)), &free_slot);
    return e ? e->value : NULL;
}

void **ht_slot(hashtab *h, const char *key, int *created)
{
    size_t len = strlen(key);
    uint32_t hash = ht_hash(key, len);
    ht_entry *e, *free_slot;

    /* At cap 16 the eleventh used slot still fits (110 <= 112) and the twelfth forces a resize.
       This runs before the lookup, so even an existing key may move the slots and invalidate
       pointers returned earlier. */
    if ((h->used + 1) * 10 > h->cap * 7) {
        /* Mostly tombstones: rebuild at the same size. */
        size_t cap = h->cap ? h->cap : 16;
        /* At cap 16, seven live entries keep the size (80 is not above 80) and eight double it. */
        if ((h->count + 1) * 10 > cap * 5)
            cap *= 2;
        resize(h, cap);
    }
    e = probe(h, key, hash, &free_slot);
    if (e) {
        if (created)
            *created = 0;
        return &e->value;
    }
    /* A reused tombstone is already counted in used. */
    if (free_slot->key == NULL)
        h->used++;
    free_slot->key = mica_xstrndup(key, len);
    free_slot->hash = hash;
    free_slot->value = NULL;
    h->count++;
    if (created)
        *created = 1;
    return &free_slot->value;
}

void ht_put(hashtab *h, const char *key, void *value)
{
    *ht_slot(h, key, NULL) = value;
}

int ht_remove(hashtab *h, const char *key, void **old)
{
    ht_entry *free_slot, *e;
    if (!h->count)
        return 0;
    e = probe(h, key, ht_hash(key, strlen(key)), &free_slot);
    if (!e)
        return 0;
    if (old)
        *old = e->value;
    free(e->key);
    /* used stays as it is, because the tombstone still occupies a slot in its probe chain. */
    e->key = TOMBSTONE;
    e->value = NULL;
    h->count--;
    return 1;
}

/* Start with *pos at 0. Entries come in slot order. Removing during the walk moves nothing, but an
   insertion may resize the table and make *pos meaningless. */
ht_entry *ht_next(const hashtab *h, size_t *pos)
{
    while (*pos < h->cap) {
        ht_entry *e = &h->slots[(*pos)++];
        if (e->key && e->key != TOMBSTONE)
            return e;
    }
    return NULL;
}
