/* tally [-n COUNT] [FILE...]: the most frequent words of the files (or of
   standard input), one "count word" line each. */
#include "tally.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int read_into(struct tally *t, FILE *f, const char *name)
{
    char buf[4096];
    size_t n;
    /* A word split between two reads would count as two: keep the unfinished
       tail and read on behind it. */
    size_t keep = 0;

    while ((n = fread(buf + keep, 1, sizeof buf - keep, f)) > 0) {
        size_t len = keep + n, cut = len;

        while (cut > 0 && buf[cut - 1] != ' ' && buf[cut - 1] != '\n' && buf[cut - 1] != '\t')
            cut--;
        if (cut == 0)
            cut = len;
        if (tally_text(t, buf, cut) < 0) {
            fprintf(stderr, "tally: out of memory\n");
            return -1;
        }
        keep = len - cut;
        memmove(buf, buf + cut, keep);
    }
    if (ferror(f)) {
        fprintf(stderr, "tally: cannot read %s\n", name);
        return -1;
    }
    if (keep && tally_text(t, buf, keep) < 0)
        return -1;
    return 0;
}

int main(int argc, char **argv)
{
    struct tally *t = tally_new();
    struct tally_entry *top;
    size_t count = 10, n, i;
    int arg = 1, status = 0;

    if (arg + 1 < argc && strcmp(argv[arg], "-n") == 0) {
        count = (size_t)strtoul(argv[arg + 1], NULL, 10);
        arg += 2;
    }
    if (!t)
        return 1;
    if (arg == argc)
        status = read_into(t, stdin, "standard input");
    for (; arg < argc && status == 0; arg++) {
        FILE *f = fopen(argv[arg], "r");

        if (!f) {
            fprintf(stderr, "tally: cannot open %s\n", argv[arg]);
            status = -1;
            break;
        }
        status = read_into(t, f, argv[arg]);
        fclose(f);
    }
    top = malloc((count ? count : 1) * sizeof *top);
    if (status == 0 && top) {
        n = tally_top(t, top, count);
        for (i = 0; i < n; i++)
            printf("%lu %s\n", top[i].count, top[i].word);
    }
    free(top);
    tally_free(t);
    return status == 0 ? 0 : 1;
}
