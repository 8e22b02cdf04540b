/* The JSON writer: compact or indented, with keys in their order or
   sorted. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mica/json.h"
#include "mica/text.h"

static void write_string(const char *s, size_t n, strbuf *out)
{
    size_t i;
    sb_putc(out, '"');
    for (i = 0; i < n; i++) {
        unsigned char c = (unsigned char)s[i];
        switch (c) {
        case '"': sb_append(out, "\\\""); break;
        case '\\': sb_append(out, "\\\\"); break;
        case '\n': sb_append(out, "\\n"); break;
        case '\r': sb_append(out, "\\r"); break;
        case '\t': sb_append(out, "\\t"); break;
        case '\b': sb_append(out, "\\b"); break;
        case '\f': sb_append(out, "\\f"); break;
        default:
            if (c < 0x20)
                mica_format(out, "\\u%04x", c);
            else
                sb_putc(out, c);
        }
    }
    sb_putc(out, '"');
}

/* The 1e15 bound keeps the cast within long long: 3.0 prints as 3, while 1e15 takes the second
   branch and prints as 1e+15. NaN is unequal to its own floor and infinity exceeds the bound, so
   both end up as null. */
static void write_number(double d, strbuf *out)
{
    /* Integers print as integers; others with 15 significant digits, which
       every double survives. */
    if (d == floor(d) && fabs(d) < 1e15)
        mica_format(out, "%lld", (long long)d);
    else if (isfinite(d))
        sb_printf(out, "%.15g", d);
    else
        sb_append(out, "null");
}

/* The sorted elements are pointers to members, hence the double dereference. Keys compare by
   bytes, and on a common prefix the shorter goes first: "ab" before "abc". */
static int member_cmp(const void *a, const void *b)
{
    const json_member *x = *(const json_member *const *)a, *y = *(const json_member *const *)b;
    size_t n = MICA_MIN(x->key_len, y->key_len);
    int c = memcmp(x->key, y->key, n);
    if (c)
        return c;
    return (x->key_len > y->key_len) - (x->key_len < y->key_len);
}

static void newline(strbuf *out, int flags, int depth)
{
    if (flags & JSON_PRETTY) {
        sb_putc(out, '\n');
        sb_repeat(out, ' ', (size_t)depth * 2);
    }
}

static void write_value(const json_value *v, int flags, int depth, strbuf *out)
{
    size_t i;
    switch (v->type) {
    case JSON_NULL: sb_append(out, "null"); break;
    case JSON_TRUE: sb_append(out, "true"); break;
    case JSON_FALSE: sb_append(out, "false"); break;
    case JSON_NUMBER: write_number(v->u.number, out); break;
    case JSON_STRING: write_string(v->u.string.p, v->u.string.n, out); break;
    case JSON_ARRAY:
        /* Without this, indented output would split the brackets of an empty array over two lines. */
        if (!v->u.array.n) {
            sb_append(out, "[]");
            break;
        }
        sb_putc(out, '[');
        for (i = 0; i < v->u.array.n; i++) {
            if (i)
                sb_putc(out, ',');
            newline(out, flags, depth + 1);
            write_value(v->u.array.items[i], flags, depth + 1, out);
        }
        /* The closing bracket returns to the parent's depth, two spaces left of the items. */
        newline(out, flags, depth);
        sb_putc(out, ']');
        break;
    case JSON_OBJECT: {
        const json_member **order;
        if (!v->u.object.n) {
            sb_append(out, "{}");
            break;
        }
        /* Sorting pointers leaves the tree itself in its original order. Each nested object has
           its own array, held until its members are written. */
        order = mica_xmalloc(v->u.object.n * sizeof *order);
        for (i = 0; i < v->u.object.n; i++)
            order[i] = &v->u.object.members[i];
        /* Stable, so duplicate keys keep their order. */
        if (flags & JSON_SORT_KEYS)
            merge_sort(order, v->u.object.n, sizeof *order, member_cmp);
        sb_putc(out, '{');
        for (i = 0; i < v->u.object.n; i++) {
            if (i)
                sb_putc(out, ',');
            newline(out, flags, depth + 1);
            write_string(order[i]->key, order[i]->key_len, out);
            sb_append(out, (flags & JSON_PRETTY) ? ": " : ":");
            write_value(order[i]->value, flags, depth + 1, out);
        }
        free(order);
        newline(out, flags, depth);
        sb_putc(out, '}');
        break;
    }
    }
}

void json_write(const json_value *v, int flags, strbuf *out)
{
    write_value(v, flags, 0, out);
}
