/* The library's checks, run against the shared object: exits 1 naming each
   check that fails. */
#include "tally.h"

#include <stdio.h>
#include <string.h>

static int failed;

/* Counts a failure and carries on, so one run can report several; text tells the table's cases
   apart. */
static void check(int ok, const char *what, const char *text)
{
    if (!ok) {
        printf("FAIL: %s on \"%s\"\n", what, text);
        failed++;
    }
}

struct text_case {
    const char *text;
    long words;
    size_t distinct;
    const char *word; /* a word of the text, with its count */
    unsigned long count;
    const char *first; /* the top word */
};

/* In the fourth row "The", "the" and "THE" fold together: 7 words, 5 distinct, and "the" counted 3
   times. */
static const struct text_case cases[] = {
    {"", 0, 0, "x", 0, NULL},
    {"  \n\t ", 0, 0, "x", 0, NULL},
    {"one", 1, 1, "one", 1, "one"},
    {"The cat saw the dog; THE end.", 7, 5, "the", 3, "the"},
    {"it's its IT'S", 3, 2, "it's", 2, "it's"},
    {"b a b a c", 5, 3, "a", 2, "a"}, /* ties go in byte order */
    {"x1 x2 x1 x1", 4, 2, "x1", 3, "x1"},
};

static void text_cases(void)
{
    size_t i;

    for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const struct text_case *c = &cases[i];
        struct tally *t = tally_new();
        struct tally_entry top[2];
        size_t n;

        check(tally_text(t, c->text, strlen(c->text)) == c->words, "word count", c->text);
        check(tally_distinct(t) == c->distinct, "distinct words", c->text);
        check(tally_count(t, c->word) == c->count, "count of a word", c->text);
        n = tally_top(t, top, 2);
        /* Two entries are asked for, so a text with fewer distinct words gives just those. */
        check(n == (c->distinct < 2 ? c->distinct : 2), "top size", c->text);
        /* A null first marks a text without words; n > 0 keeps strcmp off an entry that was not
           filled. */
        check(!c->first || (n > 0 && strcmp(top[0].word, c->first) == 0), "top word", c->text);
        tally_free(t);
    }
}

/* Enough distinct words to grow the table several times over. */
static void growth(void)
{
    struct tally *t = tally_new();
    char word[16];
    int i, round;

    /* The first round inserts, taking the table from 16 slots to 2048; the other two must find
       each word again, so one lost in a rehash would give a wrong count. */
    for (round = 0; round < 3; round++) {
        for (i = 0; i < 1000; i++) {
            snprintf(word, sizeof word, "w%d", i);
            tally_text(t, word, strlen(word));
        }
    }
    check(tally_distinct(t) == 1000, "distinct words after growth", "w0..w999");
    check(tally_count(t, "w0") == 3 && tally_count(t, "w999") == 3, "counts after growth", "w0..w999");
    tally_free(t);
}

int main(void)
{
    text_cases();
    growth();
    /* The macro comes from the header used here, the function's text from the library, so a
       mismatched pair shows. */
    check(strcmp(tally_version(), TALLY_VERSION) == 0, "version", tally_version());
    printf("tally: %s\n", failed ? "checks failed" : "all checks pass");
    return failed != 0;
}
