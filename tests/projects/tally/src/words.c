/*
 * Cuts text into lower-cased words, adding each to the table through tally_bump, and ranks the
 * table's entries by count. Ranking works on a sorted copy and leaves the slots alone. The ranked
 * entries borrow the table's strings, so they hold until tally_free.
 */
#include "internal.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

static int in_word(unsigned char c)
{
    return isalnum(c) || c == '\'';
}

long tally_text(struct tally *t, const char *text, size_t len)
{
    char word[64];
    long words = 0;
    size_t i = 0;

    while (i < len) {
        size_t n = 0;

        while (i < len && !in_word((unsigned char)text[i]))
            i++;
        /* Trailing separators end here, before an empty word could be counted. */
        if (i == len)
            break;
        /* A word longer than the buffer is counted by its first 63 bytes. */
        for (; i < len && in_word((unsigned char)text[i]); i++) {
            if (n < sizeof word - 1)
                word[n++] = (char)tolower((unsigned char)text[i]);
        }
        if (tally_bump(t, word, n) != 0)
            return -1;
        words++;
    }
    return words;
}

static int by_rank(const void *a, const void *b)
{
    const struct tally_entry *x = a, *y = b;

    /* Compared, not subtracted: a difference of unsigned longs may not fit an int. */
    if (x->count != y->count)
        return x->count < y->count ? 1 : -1;
    return strcmp(x->word, y->word);
}

size_t tally_top(const struct tally *t, struct tally_entry *out, size_t n)
{
    struct tally_entry *all;
    size_t i, k = 0;

    /* Also keeps a zero size from reaching malloc. */
    if (!t->used || !n)
        return 0;
    all = malloc(t->used * sizeof *all);
    if (!all)
        return 0;
    for (i = 0; i < t->cap; i++) {
        if (t->slots[i].word) {
            all[k].word = t->slots[i].word;
            all[k].count = t->slots[i].count;
            k++;
        }
    }
    qsort(all, k, sizeof *all, by_rank);
    if (n > k)
        n = k;
    memcpy(out, all, n * sizeof *out);
    free(all);
    return n;
}

const char *tally_version(void)
{
    return TALLY_VERSION;
}
