/* tally: counts the words of a text, case folded, and ranks them. */
#ifndef TALLY_H
#define TALLY_H

#include <stddef.h>

#define TALLY_VERSION "1.2.0"

/* Built with hidden visibility, the library exports these names alone. */
#if defined(__GNUC__)
#define TALLY_API __attribute__((visibility("default")))
#else
#define TALLY_API
#endif

struct tally;

struct tally_entry {
    const char *word;
    unsigned long count;
};

TALLY_API struct tally *tally_new(void);
TALLY_API void tally_free(struct tally *t);

/* Counts each word of text: a word is a run of letters, digits and
   apostrophes, folded to lower case. Returns the number of words read, or
   -1 when memory ran out (the words before it stay counted). */
TALLY_API long tally_text(struct tally *t, const char *text, size_t len);

TALLY_API unsigned long tally_count(const struct tally *t, const char *word);
TALLY_API size_t tally_distinct(const struct tally *t);

/* Fills out with at most n words, the most frequent first and words of one
   count in byte order; returns how many it filled. The words belong to t. */
TALLY_API size_t tally_top(const struct tally *t, struct tally_entry *out, size_t n);

TALLY_API const char *tally_version(void);

#endif
