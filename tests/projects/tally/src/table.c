/*
 * Counts words in an open-addressed hash table with linear probing: the hash picks a starting
 * slot, and the search walks on, wrapping round, until it meets the word or an empty slot. No
 * single word is removed, so an empty slot proves a word absent. tally_bump makes room before it
 * searches, which leaves an empty slot to end the walk.
 */
#include "internal.h"

#include <stdlib.h>
#include <string.h>

/* FNV-1a: short words spread well enough, and it needs no seed. */
unsigned long tally_hash(const char *word, size_t len)
{
    unsigned long h = 2166136261ul;
    size_t i;

    for (i = 0; i < len; i++) {
        h ^= (unsigned char)word[i];
        h *= 16777619ul;
    }
    return h;
}

static struct tally_slot *find_slot(struct tally_slot *slots, size_t cap, const char *word, size_t len)
{
    size_t i = tally_hash(word, len) & (cap - 1);

    while (slots[i].word && (strlen(slots[i].word) != len || memcmp(slots[i].word, word, len) != 0))
        i = (i + 1) & (cap - 1);
    return &slots[i];
}

static int grow(struct tally *t)
{
    size_t cap = t->cap ? t->cap * 2 : TALLY_MIN_CAP;
    struct tally_slot *slots = calloc(cap, sizeof *slots);
    size_t i;

    if (!slots)
        return -1;
    for (i = 0; i < t->cap; i++) {
        if (t->slots[i].word)
            *find_slot(slots, cap, t->slots[i].word, strlen(t->slots[i].word)) = t->slots[i];
    }
    /* Frees the array alone: the word strings now belong to the new slots. */
    free(t->slots);
    t->slots = slots;
    t->cap = cap;
    return 0;
}

struct tally *tally_new(void)
{
    return calloc(1, sizeof(struct tally));
}

void tally_free(struct tally *t)
{
    size_t i;

    if (!t)
        return;
    for (i = 0; i < t->cap; i++)
        free(t->slots[i].word);
    free(t->slots);
    free(t);
}

int tally_bump(struct tally *t, const char *word, size_t len)
{
    struct tally_slot *s;

    /* With cap 16 and used 12, 13 * 4 > 48 doubles the table first; at cap 0, 4 > 0 allocates it. */
    if ((t->used + 1) * 4 > t->cap * 3 && grow(t) != 0)
        return -1;
    s = find_slot(t->slots, t->cap, word, len);
    if (!s->word) {
        s->word = malloc(len + 1);
        if (!s->word)
            return -1;
        memcpy(s->word, word, len);
        s->word[len] = '\0';
        t->used++;
    }
    s->count++;
    return 0;
}

unsigned long tally_count(const struct tally *t, const char *word)
{
    /* With cap 0 there are no slots to probe. */
    if (!t->cap)
        return 0;
    return find_slot(t->slots, t->cap, word, strlen(word))->count;
}

size_t tally_distinct(const struct tally *t)
{
    return t->used;
}
