/* Paragraph filling and justification. */
#include <string.h>

#include "mica/codec.h"
#include "mica/text.h"

/* Refills plain text into lines of a given width. text_fill scans the input line by line and
   gathers words as pointers into the text, so nothing is copied until output. A blank line, or the
   end of input, makes flush lay out the gathered words as one paragraph and empty the list for the
   next. Widths are counted in code points, while copying uses byte lengths. */
typedef struct word {
    const char *p;
    size_t n;
    size_t width; /* in code points */
} word;

static void emit_line(const word *w, size_t count, size_t width, const fill_options *opt, int justify, strbuf *out)
{
    /* count must be at least 1, or gaps would wrap around; fill_paragraph puts at least one word
       on each line. */
    size_t i, used = 0, gaps = count - 1, extra = 0;
    for (i = 0; i < count; i++)
        used += w[i].width;
    used += gaps;
    if (justify && gaps && width > used)
        extra = width - used;
    sb_repeat(out, ' ', (size_t)opt->indent);
    for (i = 0; i < count; i++) {
        sb_append_n(out, w[i].p, w[i].n);
        if (i < gaps) {
            /* Spread the extra spaces, the leftmost gaps taking one more. */
            size_t pad = 1 + extra / gaps + (i < extra % gaps ? 1 : 0);
            sb_repeat(out, ' ', pad);
        }
    }
    sb_putc(out, '\n');
}

static void fill_paragraph(const word *w, size_t n, const fill_options *opt, strbuf *out)
{
    size_t width = opt->width > opt->indent ? (size_t)(opt->width - opt->indent) : 1;
    size_t start = 0;
    while (start < n) {
        /* The first word is taken unconditionally, so a word wider than the line stands alone and
           overflows, and the loop always advances. */
        size_t end = start + 1, len = w[start].width;
        while (end < n && len + 1 + w[end].width <= width) {
            len += 1 + w[end].width;
            end++;
        }
        /* The last line of a paragraph stays ragged. */
        emit_line(w + start, end - start, width, opt, opt->justify && end < n, out);
        start = end;
    }
}

static int is_blank(int c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

static void add_words(const char *p, size_t n, vec *words)
{
    size_t k = 0;
    for (;;) {
        word w;
        while (k < n && is_blank((unsigned char)p[k]))
            k++;
        if (k == n)
            return;
        w.p = p + k;
        while (k < n && !is_blank((unsigned char)p[k]))
            k++;
        w.n = (size_t)(p + k - w.p);
        w.width = utf8_length(w.p, w.n, NULL);
        vec_push(words, &w);
    }
}

static void flush(vec *words, int *paragraphs, const fill_options *opt, strbuf *out)
{
    /* Returning early on an empty list makes several blank lines in a row count as one break, and
       leading blank lines produce no output. */
    if (!words->len)
        return;
    if ((*paragraphs)++)
        sb_putc(out, '\n');
    fill_paragraph((const word *)words->data, words->len, opt, out);
    words->len = 0;
}

void text_fill(const char *text, size_t len, const fill_options *opt, strbuf *out)
{
    vec words;
    size_t i = 0;
    int paragraphs = 0;
    vec_init(&words, sizeof(word));
    while (i < len) {
        size_t end = i;
        int empty = 1;
        while (end < len && text[end] != '\n') {
            if (!is_blank((unsigned char)text[end]))
                empty = 0;
            end++;
        }
        /* A line holding only blanks ends the paragraph. */
        if (empty)
            flush(&words, &paragraphs, opt, out);
        else
            add_words(text + i, end - i, &words);
        i = end + 1;
    }
    /* The last paragraph need not be followed by a blank line, so it is written here. */
    flush(&words, &paragraphs, opt, out);
    vec_free(&words);
}

void text_align(const char *line, int width, int right, strbuf *out)
{
    size_t n = strlen(line), w = utf8_length(line, n, NULL), pad = 0;
    /* A line already as wide as width is written unpadded and uncut. Centring rounds down: width
       10 with 5 code points gives 2 spaces on the left. */
    if (width > 0 && (size_t)width > w)
        pad = right ? (size_t)width - w : ((size_t)width - w) / 2;
    sb_repeat(out, ' ', pad);
    sb_append_n(out, line, n);
    sb_putc(out, '\n');
}
