/* The table behind a tally, shared by the library's sources and installed
   nowhere: a change here rebuilds the library and nothing else. */
#ifndef TALLY_INTERNAL_H
#define TALLY_INTERNAL_H

#include "tally.h"

struct tally_slot {
    char *word;
    unsigned long count;
};

/* Open addressing; cap is a power of two, at most three quarters used. */
struct tally {
    struct tally_slot *slots;
    size_t cap;
    size_t used;
};

#define TALLY_MIN_CAP 16u

unsigned long tally_hash(const char *word, size_t len);
/* Adds one to the count of the len bytes at word; 0, or -1 out of memory. */
int tally_bump(struct tally *t, const char *word, size_t len);

#endif
