/* The commands for text: grep, sort, fmt, wc and freq. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app.h"
#include "mica/codec.h"
#include "mica/containers.h"
#include "mica/text.h"

/* Exit status: 0 if a line was selected, 1 if none was, 2 for an error. An unreadable file does
   not stop the others, but its 2 outranks a match found elsewhere. */
int cmd_grep(int argc, char **argv)
{
    int c, flags = 0, invert = 0, count_only = 0, numbers = 0, only = 0, found = 0, i, status = 0;
    const char *error;
    regex *re;
    char *stdin_only[] = {"-"};
    char **files;
    int nfiles;

    while ((c = getopt(argc, argv, "icnov")) != -1) {
        switch (c) {
        case 'i': flags |= RE_ICASE; break;
        case 'c': count_only = 1; break;
        case 'n': numbers = 1; break;
        case 'o': only = 1; break;
        case 'v': invert = 1; break;
        default: return usage_error("grep");
        }
    }
    if (optind >= argc)
        return usage_error("grep");
    re = re_compile(argv[optind], flags, &error);
    if (!re) {
        fprintf(stderr, "%s: bad pattern: %s\n", mica_progname, error);
        return 2;
    }
    /* After the getopt loop optind is at the pattern, and the files follow it. With none, standard
       input is the only file, and nfiles = 1 keeps the name prefix off. */
    files = optind + 1 < argc ? argv + optind + 1 : stdin_only;
    nfiles = optind + 1 < argc ? argc - optind - 1 : 1;
    for (i = 0; i < nfiles; i++) {
        unsigned char *data;
        size_t len, k;
        long hits = 0;
        vec lines;
        if (load_input(files[i], &data, &len) != 0) {
            status = 2;
            continue;
        }
        vec_init(&lines, sizeof(str_span));
        str_lines((const char *)data, len, &lines);
        for (k = 0; k < lines.len; k++) {
            str_span line = VEC_GET(str_span, &lines, k);
            size_t s, e;
            int m = re_search(re, line.p, line.n, &s, &e);
            /* Skips a match under -v and a non-match without it. This needs re_search to return
               exactly 0 or 1, since it is compared with the flag itself. */
            if (m == invert)
                continue;
            /* Counts selected lines, not matches: a line with three matches under -o adds one, and
               a line with only empty matches adds one though nothing is printed for it. */
            hits++;
            if (count_only)
                continue;
            /* Under -v a selected line has no match to cut out, so -o is ignored and the whole
               line is printed. */
            if (only && !invert) {
                /* Every match on the line, each on its own; an empty match
                   moves on by one byte. */
                size_t base = 0;
                while (m) {
                    if (e > s) {
                        if (nfiles > 1)
                            printf("%s:", files[i]);
                        if (numbers)
                            printf("%lu:", (unsigned long)k + 1);
                        printf("%.*s\n", (int)(e - s), line.p + base + s);
                    }
                    /* s and e are relative to base. For "ab" in "abcab" the first match moves base
                       to 2; the next has s = 1 and e = 3, prints from offset 3 and moves base to
                       5. */
                    base += e > s ? e : s + 1;
                    /* base equal to line.n still allows a search of the empty rest. One past it
                       must stop here, because line.n - base is unsigned and would wrap to a huge
                       length. */
                    if (base > line.n)
                        break;
                    m = re_search(re, line.p + base, line.n - base, &s, &e);
                }
                continue;
            }
            if (nfiles > 1)
                printf("%s:", files[i]);
            if (numbers)
                printf("%lu:", (unsigned long)k + 1);
            printf("%.*s\n", (int)line.n, line.p);
        }
        if (count_only) {
            if (nfiles > 1)
                printf("%s:", files[i]);
            printf("%ld\n", hits);
        }
        found |= hits > 0;
        vec_free(&lines);
        free(data);
    }
    re_free(re);
    return status ? status : found ? 0 : 1;
}

/* sort's comparison, set up from its options. */
static struct {
    /* Both the second sort pass and the -u test read these through line_cmp, whose signature has
       no room for options. */
    int numeric, reverse, fold;
} sort_opts;

/* Gives the number at the start of a line, so "10 apples" counts as 10 and a line without a number
   as 0. Only the first 63 bytes are looked at, as the copy needs room for a NUL. */
static double leading_number(str_span s)
{
    char buf[64];
    size_t n = MICA_MIN(s.n, sizeof buf - 1);
    memcpy(buf, s.p, n);
    buf[n] = '\0';
    return strtod(buf, NULL);
}

/* Compares by number first, then by folded text if the numbers tie. With neither option set it
   returns 0 for any two lines, so callers must use cmp_span in that case. */
static int line_cmp(const void *a, const void *b)
{
    const str_span *x = a, *y = b;
    int c = 0;
    if (sort_opts.numeric) {
        double dx = leading_number(*x), dy = leading_number(*y);
        /* The difference of two tests gives -1, 0 or 1. Returning dx - dy as an int would turn 0.5
           into 0 and make 1.5 equal to 1. */
        c = (dx > dy) - (dx < dy);
    }
    if (!c && sort_opts.fold) {
        size_t i, n = MICA_MIN(x->n, y->n);
        for (i = 0; i < n && !c; i++) {
            /* Going through unsigned char puts bytes from 0x80 up after ASCII, whatever the sign
               of plain char. Only A to Z are folded. */
            int cx = (unsigned char)x->p[i], cy = (unsigned char)y->p[i];
            cx = cx >= 'A' && cx <= 'Z' ? cx + 32 : cx;
            cy = cy >= 'A' && cy <= 'Z' ? cy + 32 : cy;
            c = (cx > cy) - (cx < cy);
        }
        /* When one line is a prefix of the other, the shorter comes first: "ab" against "abc"
           gives 0 - 1 = -1. */
        if (!c)
            c = (x->n > y->n) - (x->n < y->n);
    }
    /* Equal keys stay equal: the stable second pass then keeps such lines
       in byte order, and -u keeps only the first of them. */
    return sort_opts.reverse ? -c : c;
}

int cmd_sort(int argc, char **argv)
{
    unsigned char *data;
    size_t len, i;
    int c, unique = 0, status;
    const char *path;
    vec lines;
    strbuf out;

    /* The options are static, so they are reset here rather than inherited from an earlier call. */
    memset(&sort_opts, 0, sizeof sort_opts);
    while ((c = getopt(argc, argv, "fnru")) != -1) {
        switch (c) {
        case 'f': sort_opts.fold = 1; break;
        case 'n': sort_opts.numeric = 1; break;
        case 'r': sort_opts.reverse = 1; break;
        case 'u': unique = 1; break;
        default: return usage_error("sort");
        }
    }
    if ((status = load_operand("sort", argc, argv, &path, &data, &len)) != 0)
        return status;
    vec_init(&lines, sizeof(str_span));
    str_lines((const char *)data, len, &lines);
    /* Plain byte order first, then the keys with a stable sort, so lines
       with equal keys come out in byte order. */
    merge_sort(lines.data, lines.len, sizeof(str_span), cmp_span);
    if (sort_opts.numeric || sort_opts.fold || sort_opts.reverse) {
        /* Reversing the array is enough for plain -r, as lines that tie there are identical. With
           keys it would also turn round the byte order among equal keys, so line_cmp negates its
           result instead. */
        if (!sort_opts.numeric && !sort_opts.fold) {
            vec_reverse(&lines);
        } else {
            merge_sort(lines.data, lines.len, sizeof(str_span), line_cmp);
        }
    }
    sb_init(&out);
    for (i = 0; i < lines.len; i++) {
        str_span *l = vec_at(&lines, i);
        /* Equal lines are neighbours after sorting, so looking one back is enough, even if that
           one was dropped itself. Under -n -u the lines "01", "1" and "1.0" all tie, and only "01"
           is printed. */
        if (unique && i > 0) {
            str_span *prev = vec_at(&lines, i - 1);
            int same = (sort_opts.numeric || sort_opts.fold) ? line_cmp(prev, l) == 0 : cmp_span(prev, l) == 0;
            if (same)
                continue;
        }
        sb_append_n(&out, l->p, l->n);
        /* Each line gets a newline, including a last line that had none in the input. */
        sb_putc(&out, '\n');
    }
    write_out(&out);
    sb_free(&out);
    vec_free(&lines);
    free(data);
    return 0;
}

int cmd_fmt(int argc, char **argv)
{
    unsigned char *data;
    size_t len;
    int c, status;
    /* parse_count stores a long, so the values are held here first; its upper limits of 1000 and
       100 make the later casts to int lossless. */
    long width = 72, indent = 0;
    const char *path;
    fill_options opt;
    strbuf out;

    opt.justify = 0;
    while ((c = getopt(argc, argv, "jw:i:")) != -1) {
        switch (c) {
        case 'j':
            opt.justify = 1;
            break;
        case 'w':
            if (parse_count(optarg, "width", 10, 1000, &width) != 0)
                return 2;
            break;
        case 'i':
            if (parse_count(optarg, "indent", 0, 100, &indent) != 0)
                return 2;
            break;
        default:
            return usage_error("fmt");
        }
    }
    if ((status = load_operand("fmt", argc, argv, &path, &data, &len)) != 0)
        return status;
    opt.width = (int)width;
    opt.indent = (int)indent;
    sb_init(&out);
    text_fill((const char *)data, len, &opt, &out);
    write_out(&out);
    sb_free(&out);
    free(data);
    return 0;
}

typedef struct counts {
    unsigned long lines, words, bytes, chars, invalid;
} counts;

/* A word is counted at its first byte, on the change from space to non-space: "ab  c\n" gives 2
   words, 1 line and 6 bytes. A last line without a newline adds no line. */
static void count_text(const unsigned char *p, size_t len, counts *c)
{
    size_t i;
    int in_word = 0;
    memset(c, 0, sizeof *c);
    for (i = 0; i < len; i++) {
        int space = p[i] == ' ' || p[i] == '\t' || p[i] == '\n' || p[i] == '\r' || p[i] == '\f' || p[i] == '\v';
        if (p[i] == '\n')
            c->lines++;
        if (!space && !in_word)
            c->words++;
        in_word = !space;
    }
    c->bytes = len;
    {
        size_t bad;
        c->chars = utf8_length((const char *)p, len, &bad);
        c->invalid = bad;
    }
}

static void print_counts(const counts *c, const char *name)
{
    mica_printf("%7lu %7lu %7lu %7lu %5lu", c->lines, c->words, c->bytes, c->chars, c->invalid);
    if (name)
        mica_printf(" %s", name);
    mica_printf("\n");
}

/* Takes no options: each argument is read as a file. One that fails is reported and skipped, and
   the status becomes 2. */
int cmd_wc(int argc, char **argv)
{
    counts total, c;
    int i, status = 0;
    memset(&total, 0, sizeof total);
    if (argc == 1) {
        unsigned char *data;
        size_t len;
        if (load_input("-", &data, &len) != 0)
            return 2;
        count_text(data, len, &c);
        print_counts(&c, NULL);
        free(data);
        return 0;
    }
    for (i = 1; i < argc; i++) {
        unsigned char *data;
        size_t len;
        if (load_input(argv[i], &data, &len) != 0) {
            status = 2;
            continue;
        }
        count_text(data, len, &c);
        print_counts(&c, argv[i]);
        total.lines += c.lines;
        total.words += c.words;
        total.bytes += c.bytes;
        total.chars += c.chars;
        total.invalid += c.invalid;
        free(data);
    }
    /* The total appears from two arguments on and covers only the files that could be read. */
    if (argc > 2)
        print_counts(&total, "total");
    return status;
}

/* word is borrowed from a key of the hash table, so the table must outlive the heap and the result
   list. */
typedef struct word_count {
    const char *word;
    unsigned long count;
} word_count;

/* The heap keeps the best words seen so far with the weakest on top:
   lower counts first, and among equal counts the later word. */
static int weaker(const void *a, const void *b)
{
    const word_count *x = a, *y = b;
    if (x->count != y->count)
        return x->count < y->count ? -1 : 1;
    /* With equal counts "pear" is weaker than "apple", so the alphabetically first words survive.
       As words are distinct no two entries tie, and the outcome does not depend on the table's
       order. */
    return -strcmp(x->word, y->word);
}

/* Expects a byte value from 0 to 255. Bytes from 0x80 up count as word bytes, which keeps
   multi-byte UTF-8 characters whole, and the apostrophe keeps "don't" one word. */
static int is_word_byte(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '\'' || c >= 0x80;
}

/* Counts lower-cased words in a hash table, then passes them through a heap of at most top
   entries, so the full word list is never sorted. */
int cmd_freq(int argc, char **argv)
{
    unsigned char *data;
    size_t len, i = 0, pos = 0;
    long top = 10;
    int c, status;
    const char *path;
    hashtab counts_by_word;
    heap best;
    ht_entry *e;
    word_count wc;
    vec result;

    while ((c = getopt(argc, argv, "n:")) != -1) {
        if (c != 'n' || parse_count(optarg, "count", 1, 100000, &top) != 0)
            return usage_error("freq");
    }
    if ((status = load_operand("freq", argc, argv, &path, &data, &len)) != 0)
        return status;
    ht_init(&counts_by_word);
    while (i < len) {
        size_t start;
        char *w;
        int created;
        void **slot;
        while (i < len && !is_word_byte(data[i]))
            i++;
        start = i;
        while (i < len && is_word_byte(data[i]))
            i++;
        /* Only reached without a word when the input ends in separators. */
        if (i == start)
            break;
        w = mica_xstrndup((const char *)data + start, i - start);
        str_lower(w);
        slot = ht_slot(&counts_by_word, w, &created);
        /* A new word starts with a zeroed counter, which the increment below raises to 1. w is
           freed right after, so the table has to hold its own copy of the key. */
        if (created)
            *slot = mica_xcalloc(1, sizeof(unsigned long));
        ++*(unsigned long *)*slot;
        free(w);
    }
    free(data);

    heap_init(&best, sizeof(word_count), weaker);
    while ((e = ht_next(&counts_by_word, &pos)) != NULL) {
        wc.word = e->key;
        wc.count = *(unsigned long *)e->value;
        if (heap_size(&best) < (size_t)top) {
            heap_push(&best, &wc);
        } else if (weaker(heap_top(&best), &wc) < 0) {
            heap_pop(&best, NULL);
            heap_push(&best, &wc);
        }
    }
    /* The heap gives the weakest first; print the strongest first. */
    vec_init(&result, sizeof(word_count));
    while (heap_pop(&best, &wc))
        vec_push(&result, &wc);
    vec_reverse(&result);
    for (i = 0; i < result.len; i++) {
        word_count *w = vec_at(&result, i);
        mica_printf("%7lu %s\n", w->count, w->word);
    }
    vec_free(&result);
    heap_free(&best);
    /* Freed last, since the words just printed are its keys; free releases the counters. */
    ht_free(&counts_by_word, free);
    return 0;
}
