/* String utilities over NUL-terminated strings and spans. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "mica/text.h"

/* Trims, compares, splits and rewrites strings, with character tests fixed to ASCII so that
   results do not change with the locale. Functions that yield spans point into the caller's text
   instead of copying it, so that text must outlive the spans. Splitting pushes spans onto a vec
   the caller has set up for str_span elements, while replacement appends to a string buffer. */
static int is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

/* Only the span's bounds move. An all-blank span ends with length 0, and the length test comes
   first so that no byte is read from an empty span. */
str_span str_trim(str_span s)
{
    while (s.n && is_space((unsigned char)s.p[0])) {
        s.p++;
        s.n--;
    }
    while (s.n && is_space((unsigned char)s.p[s.n - 1]))
        s.n--;
    return s;
}

int str_span_eq(str_span s, const char *lit)
{
    size_t n = strlen(lit);
    return s.n == n && memcmp(s.p, lit, n) == 0;
}

int str_starts_with(const char *s, const char *prefix)
{
    return strncmp(s, prefix, strlen(prefix)) == 0;
}

int str_ends_with(const char *s, const char *suffix)
{
    size_t n = strlen(s), k = strlen(suffix);
    return n >= k && memcmp(s + n - k, suffix, k) == 0;
}

/* ASCII only: the C library's tolower depends on the locale. */
static int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

static int upper(int c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

/* Bytes are compared as unsigned, and the loop ends at the first difference or at a NUL shared by
   both strings. */
int str_casecmp(const char *a, const char *b)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    for (;; x++, y++) {
        int c = lower(*x), d = lower(*y);
        if (c != d || !c)
            return c - d;
    }
}

void str_lower(char *s)
{
    for (; *s; s++)
        *s = (char)lower((unsigned char)*s);
}

void str_upper(char *s)
{
    for (; *s; s++)
        *s = (char)upper((unsigned char)*s);
}

void str_split(const char *s, size_t len, const char *seps, int skip_empty, vec *out)
{
    size_t start = 0, i;
    /* Running to i == len lets the end of the text close the last field. With "," as separator,
       "a,,b" gives "a", "" and "b", or just "a" and "b" with skip_empty. */
    for (i = 0; i <= len; i++) {
        if (i == len || strchr(seps, s[i]) != NULL) {
            /* strchr finds the terminator too, so test NUL bytes apart. */
            if (i < len && s[i] == '\0')
                continue;
            if (!skip_empty || i > start) {
                str_span sp;
                sp.p = s + start;
                sp.n = i - start;
                vec_push(out, &sp);
            }
            start = i + 1;
        }
    }
}

void str_lines(const char *s, size_t len, vec *out)
{
    size_t start = 0, i;
    for (i = 0; i < len; i++) {
        if (s[i] == '\n') {
            str_span sp;
            sp.p = s + start;
            sp.n = i - start;
            if (sp.n && sp.p[sp.n - 1] == '\r')
                sp.n--;
            vec_push(out, &sp);
            start = i + 1;
        }
    }
    /* Text ending in a newline adds no empty last line: "a\n" gives one line, "a\n\n" gives two. */
    if (start < len) {
        str_span sp;
        sp.p = s + start;
        sp.n = len - start;
        vec_push(out, &sp);
    }
}

void str_replace_all(strbuf *out, const char *s, const char *from, const char *to)
{
    size_t flen = strlen(from), tlen = strlen(to);
    const char *hit;
    /* strstr finds an empty pattern at once without advancing, so the loop below would never end. */
    if (!flen) {
        sb_append(out, s);
        return;
    }
    while ((hit = strstr(s, from)) != NULL) {
        sb_append_n(out, s, (size_t)(hit - s));
        sb_append_n(out, to, tlen);
        /* Scanning resumes after the match and never looks at inserted text: replacing "aa" by "b"
           in "aaa" gives "ba". */
        s = hit + flen;
    }
    sb_append(out, s);
}

int str_to_long(const char *s, long *out)
{
    char *end;
    long v;
    /* strtol would skip leading white space, so it is refused here, as is an empty string. *out is
       written only on success. */
    if (!*s || is_space((unsigned char)*s))
        return -1;
    errno = 0;
    v = strtol(s, &end, 10);
    if (errno == ERANGE || *end)
        return -1;
    *out = v;
    return 0;
}
