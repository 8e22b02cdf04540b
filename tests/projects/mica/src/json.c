/* The JSON reader: recursive descent building a tree. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mica/codec.h"
#include "mica/json.h"

/* Turns a length-bounded text into a tree of json_value nodes. The reader carries the cursor, the
   bounds and the nesting depth through the whole descent: json_parse sets it up, and parse_value
   picks a parser by the next character, with arrays and objects calling back into it for their
   contents. A parser that succeeds leaves p just past what it consumed. One that fails returns
   NULL after freeing its partial tree, and the error recorded first is the one the caller sees. */
typedef struct reader {
    const char *p, *end, *start;
    json_error *err;
    int depth;
} reader;

static json_value *parse_value(reader *r);

static void set_error(reader *r, const char *msg)
{
    const char *q;
    if (r->err->message[0])
        return; /* keep the first, innermost error */
    r->err->line = 1;
    r->err->column = 1;
    for (q = r->start; q < r->p && q < r->end; q++) {
        if (*q == '\n') {
            r->err->line++;
            r->err->column = 1;
        } else {
            r->err->column++;
        }
    }
    snprintf(r->err->message, sizeof r->err->message, "%s", msg);
}

static void skip_ws(reader *r)
{
    while (r->p < r->end && (*r->p == ' ' || *r->p == '\t' || *r->p == '\n' || *r->p == '\r'))
        r->p++;
}

/* The zeroed memory makes a new container empty, with n at 0 and no array, so json_free can take
   it at any stage of building. */
static json_value *new_value(json_type t)
{
    json_value *v = mica_xcalloc(1, sizeof *v);
    v->type = t;
    return v;
}

/* Moves p only on a full match. It tests a prefix, so "truex" matches and the x is left for the
   caller to reject. */
static int literal(reader *r, const char *word)
{
    size_t n = strlen(word);
    if ((size_t)(r->end - r->p) < n || memcmp(r->p, word, n) != 0)
        return 0;
    r->p += n;
    return 1;
}

/* Reads exactly four digits, high one first: "00e9" gives 0xE9. On failure *out is not set, and p
   may already be past some of the digits. */
static int hex4(reader *r, unsigned *out)
{
    unsigned v = 0;
    int i;
    if (r->end - r->p < 4)
        return -1;
    for (i = 0; i < 4; i++) {
        char c = *r->p++;
        v <<= 4;
        if (c >= '0' && c <= '9')
            v |= (unsigned)(c - '0');
        else if (c >= 'a' && c <= 'f')
            v |= (unsigned)(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            v |= (unsigned)(c - 'A' + 10);
        else
            return -1;
    }
    *out = v;
    return 0;
}

/* Reads a string after its opening quote into out. */
static int parse_string_body(reader *r, strbuf *out)
{
    for (;;) {
        unsigned char c;
        if (r->p >= r->end) {
            set_error(r, "unterminated string");
            return -1;
        }
        /* Read as unsigned, since UTF-8 bytes from 0x80 up would be negative in a signed char and
           fail the control character test below. */
        c = (unsigned char)*r->p++;
        if (c == '"')
            return 0;
        if (c < 0x20) {
            /* Step back so that the reported column is that of the character itself. */
            r->p--;
            set_error(r, "control character in string");
            return -1;
        }
        if (c != '\\') {
            sb_putc(out, c);
            continue;
        }
        if (r->p >= r->end) {
            set_error(r, "unterminated string");
            return -1;
        }
        c = (unsigned char)*r->p++;
        switch (c) {
        case '"': case '\\': case '/': sb_putc(out, c); break;
        case 'b': sb_putc(out, '\b'); break;
        case 'f': sb_putc(out, '\f'); break;
        case 'n': sb_putc(out, '\n'); break;
        case 'r': sb_putc(out, '\r'); break;
        case 't': sb_putc(out, '\t'); break;
        case 'u': {
            unsigned cp, lo;
            unsigned char buf[4];
            int n;
            if (hex4(r, &cp) != 0) {
                set_error(r, "bad \\u escape");
                return -1;
            }
            /* A high surrogate must pair with a low one. */
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (r->end - r->p < 2 || r->p[0] != '\\' || r->p[1] != 'u') {
                    set_error(r, "lone surrogate");
                    return -1;
                }
                r->p += 2;
                /* hex4 must be tested first, because lo has no value when it fails. */
                if (hex4(r, &lo) != 0 || lo < 0xDC00 || lo > 0xDFFF) {
                    set_error(r, "lone surrogate");
                    return -1;
                }
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                set_error(r, "lone surrogate");
                return -1;
            }
            n = utf8_encode(cp, buf);
            sb_append_n(out, (const char *)buf, (size_t)n);
            break;
        }
        default:
            r->p--;
            set_error(r, "bad escape");
            return -1;
        }
    }
}

/* Returns how many digits were passed; callers take 0 as an error where a digit is required. */
static size_t skip_digits(reader *r)
{
    const char *start = r->p;
    while (r->p < r->end && *r->p >= '0' && *r->p <= '9')
        r->p++;
    return (size_t)(r->p - start);
}

/* Walks the grammar first and only then calls strtod, which by itself would also accept forms such
   as "inf" or hex. For "012" it stops after the 0, and the caller rejects the "12" that follows. */
static json_value *parse_number(reader *r)
{
    const char *s = r->p;
    char buf[64];
    json_value *v;
    size_t n;
    if (r->p < r->end && *r->p == '-')
        r->p++;
    /* No leading zeros: "0" alone, or digits that start with 1 to 9. */
    if (r->p < r->end && *r->p == '0')
        r->p++;
    else if (!skip_digits(r))
        goto bad;
    if (r->p < r->end && *r->p == '.') {
        r->p++;
        if (!skip_digits(r))
            goto bad;
    }
    if (r->p < r->end && (*r->p == 'e' || *r->p == 'E')) {
        r->p++;
        if (r->p < r->end && (*r->p == '+' || *r->p == '-'))
            r->p++;
        if (!skip_digits(r))
            goto bad;
    }
    n = (size_t)(r->p - s);
    /* At most 63 characters fit, as strtod needs the terminating NUL. */
    if (n >= sizeof buf) {
        set_error(r, "number too long");
        return NULL;
    }
    memcpy(buf, s, n);
    buf[n] = '\0';
    v = new_value(JSON_NUMBER);
    v->u.number = strtod(buf, NULL);
    return v;
bad:
    set_error(r, "bad number");
    return NULL;
}

static json_value *parse_array(reader *r)
{
    json_value *v = new_value(JSON_ARRAY);
    size_t cap = 0;
    skip_ws(r);
    /* The empty array is accepted only here, before the loop. After a comma parse_value must find
       a value, so "[1,]" fails at the bracket. */
    if (r->p < r->end && *r->p == ']') {
        r->p++;
        return v;
    }
    for (;;) {
        json_value *item = parse_value(r);
        if (!item)
            goto fail;
        if (v->u.array.n == cap) {
            /* Capacity goes 4, 8, 16 and so on. It lives only in this local; the node records just
               n. */
            cap = cap ? cap * 2 : 4;
            v->u.array.items = mica_xrealloc(v->u.array.items, cap * sizeof *v->u.array.items);
        }
        v->u.array.items[v->u.array.n++] = item;
        skip_ws(r);
        if (r->p < r->end && *r->p == ',') {
            r->p++;
            continue;
        }
        if (r->p < r->end && *r->p == ']') {
            r->p++;
            return v;
        }
        set_error(r, "expected ',' or ']'");
        goto fail;
    }
fail:
    json_free(v);
    return NULL;
}

static json_value *parse_object(reader *r)
{
    json_value *v = new_value(JSON_OBJECT);
    size_t cap = 0;
    strbuf key;
    sb_init(&key);
    skip_ws(r);
    if (r->p < r->end && *r->p == '}') {
        r->p++;
        return v;
    }
    for (;;) {
        json_member *m;
        skip_ws(r);
        if (r->p >= r->end || *r->p != '"') {
            set_error(r, "expected a string key");
            goto fail;
        }
        r->p++;
        sb_clear(&key);
        if (parse_string_body(r, &key) != 0)
            goto fail;
        skip_ws(r);
        if (r->p >= r->end || *r->p != ':') {
            set_error(r, "expected ':'");
            goto fail;
        }
        r->p++;
        if (v->u.object.n == cap) {
            cap = cap ? cap * 2 : 4;
            v->u.object.members = mica_xrealloc(v->u.object.members, cap * sizeof *v->u.object.members);
        }
        m = &v->u.object.members[v->u.object.n];
        /* The slot at index n is filled before n is raised, so on failure json_free never visits a
           member without its key or value. m stays valid during the call because a nested object
           grows its own array. */
        m->value = parse_value(r);
        if (!m->value)
            goto fail;
        m->key_len = key.len;
        m->key = mica_xstrndup(sb_str(&key), key.len);
        v->u.object.n++;
        skip_ws(r);
        if (r->p < r->end && *r->p == ',') {
            r->p++;
            continue;
        }
        if (r->p < r->end && *r->p == '}') {
            r->p++;
            sb_free(&key);
            return v;
        }
        set_error(r, "expected ',' or '}'");
        goto fail;
    }
fail:
    sb_free(&key);
    json_free(v);
    return NULL;
}

static json_value *parse_value(reader *r)
{
    json_value *v = NULL;
    skip_ws(r);
    if (r->p >= r->end) {
        set_error(r, "unexpected end of input");
        return NULL;
    }
    /* Scalars count too, so "[[1]]" reaches depth 3. The limit also bounds the recursion of
       json_free. An early return leaves depth raised, which has no effect since any failure ends
       the parse. */
    if (++r->depth > JSON_MAX_DEPTH) {
        set_error(r, "nesting too deep");
        return NULL;
    }
    switch (*r->p) {
    case '{':
        r->p++;
        v = parse_object(r);
        break;
    case '[':
        r->p++;
        v = parse_array(r);
        break;
    case '"': {
        strbuf sb;
        sb_init(&sb);
        r->p++;
        if (parse_string_body(r, &sb) == 0) {
            v = new_value(JSON_STRING);
            v->u.string.n = sb.len;
            v->u.string.p = sb_detach(&sb);
        }
        sb_free(&sb);
        break;
    }
    case 't':
        if (literal(r, "true"))
            v = new_value(JSON_TRUE);
        break;
    case 'f':
        if (literal(r, "false"))
            v = new_value(JSON_FALSE);
        break;
    case 'n':
        if (literal(r, "null"))
            v = new_value(JSON_NULL);
        break;
    default:
        if (*r->p == '-' || (*r->p >= '0' && *r->p <= '9'))
            v = parse_number(r);
        break;
    }
    /* Covers misspelled literals and characters that start no value. If an inner parser has
       already reported an error, set_error keeps that one. */
    if (!v)
        set_error(r, "unexpected character");
    r->depth--;
    return v;
}

json_value *json_parse(const char *text, size_t len, json_error *err)
{
    reader r;
    json_value *v;
    r.p = r.start = text;
    r.end = text + len;
    r.err = err;
    r.depth = 0;
    /* set_error takes a nonempty message as already reported, so it must be cleared before
       parsing. After a success the message is empty and line and column are 0. */
    err->message[0] = '\0';
    err->line = err->column = 0;
    v = parse_value(&r);
    if (!v)
        return NULL;
    skip_ws(&r);
    /* Only whitespace may follow the single top-level value; "1 2" is rejected and its tree freed. */
    if (r.p != r.end) {
        set_error(&r, "trailing characters");
        json_free(v);
        return NULL;
    }
    return v;
}

/* Frees the node and everything below it, so a child must not be freed separately. NULL is
   accepted, which lets callers pass on a failed parse. */
void json_free(json_value *v)
{
    size_t i;
    if (!v)
        return;
    switch (v->type) {
    case JSON_STRING:
        free(v->u.string.p);
        break;
    case JSON_ARRAY:
        for (i = 0; i < v->u.array.n; i++)
            json_free(v->u.array.items[i]);
        free(v->u.array.items);
        break;
    case JSON_OBJECT:
        for (i = 0; i < v->u.object.n; i++) {
            free(v->u.object.members[i].key);
            json_free(v->u.object.members[i].value);
        }
        free(v->u.object.members);
        break;
    default:
        break;
    }
    free(v);
}

/* Searches in document order, so for {"a":1,"a":2} the key "a" gives 1. It returns NULL for a
   missing key or when obj is not an object, which allows chained lookups; key itself must not be
   NULL. The result still belongs to the tree. */
const json_value *json_get(const json_value *obj, const char *key)
{
    size_t i, n = strlen(key);
    if (!obj || obj->type != JSON_OBJECT)
        return NULL;
    for (i = 0; i < obj->u.object.n; i++) {
        const json_member *m = &obj->u.object.members[i];
        if (m->key_len == n && memcmp(m->key, key, n) == 0)
            return m->value;
    }
    return NULL;
}
