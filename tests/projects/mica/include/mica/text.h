/* Text processing: string utilities, regular expressions, sorting and
   paragraph filling. */
#ifndef MICA_TEXT_H
#define MICA_TEXT_H

#include <stddef.h>

#include "mica/common.h"
#include "mica/containers.h"

/* strutil.c */
typedef struct str_span {
    const char *p;
    size_t n;
} str_span;

str_span str_trim(str_span s);
int str_span_eq(str_span s, const char *lit);
int str_starts_with(const char *s, const char *prefix);
int str_ends_with(const char *s, const char *suffix);
int str_casecmp(const char *a, const char *b);
void str_lower(char *s);
void str_upper(char *s);
/* Splits at any of the separator characters; empty fields are kept unless
   skip_empty is set.  Fills a vec of str_span pointing into s. */
void str_split(const char *s, size_t len, const char *seps, int skip_empty, vec *out);
/* Splits a buffer into lines without their terminators; a final line without
   a newline still counts. */
void str_lines(const char *s, size_t len, vec *out);
void str_replace_all(strbuf *out, const char *s, const char *from, const char *to);
/* Parses a whole decimal integer; returns 0 on success. */
int str_to_long(const char *s, long *out);

/* regex.c: ^ $ . [...] [^...] ( ) (?: ) | * + ? {m,n} and the escapes \d
   \w \s \D \W \S \n \t, other punctuation quoted by backslash.  Matching runs all
   threads in step, so its time is linear in the text. */
typedef struct regex regex;

enum { RE_ICASE = 1 };

regex *re_compile(const char *pattern, int flags, const char **error);
void re_free(regex *re);
/* Finds the leftmost match in text[0..len), preferring at that start what
   the operators prefer: greedy ones as much as they can take, lazy ones
   (*? +? ?? {m,n}?) as little.  Returns 1 with the span in *start and *end,
   else 0; the groups of the match are kept for re_group. */
int re_search(regex *re, const char *text, size_t len, size_t *start, size_t *end);
int re_group(const regex *re, int group, size_t *start, size_t *end);
int re_groups(const regex *re);

/* sort.c: generic sorts of arrays of fixed-size elements.  merge_sort is
   stable; the others are not. */
void insertion_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp);
void merge_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp);
/* The same with caller-provided scratch space of n elements. */
void merge_sort_buf(void *base, size_t n, size_t size, mica_cmp_fn cmp, void *scratch);
void heap_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp);
void quick_sort(void *base, size_t n, size_t size, mica_cmp_fn cmp);
int is_sorted(const void *base, size_t n, size_t size, mica_cmp_fn cmp);

int cmp_int(const void *a, const void *b);
int cmp_double(const void *a, const void *b);
int cmp_str(const void *a, const void *b); /* elements are char * */
int cmp_span(const void *a, const void *b); /* elements are str_span */

/* textfmt.c: fills paragraphs (separated by blank lines) to a width counted
   in code points; justified lines are padded to the full width. */
typedef struct fill_options {
    int width;
    int justify;
    int indent;
} fill_options;

void text_fill(const char *text, size_t len, const fill_options *opt, strbuf *out);
/* Centres or right-aligns one line within width, for headings. */
void text_align(const char *line, int width, int right, strbuf *out);

#endif
