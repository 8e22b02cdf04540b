/* Script values: construction, truth, equality, ordering and printing. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mica/lang.h"

/* Builds script values and gives them truth, equality, order and text. Small values live inside
   the value itself; strings, lists and big integers are heap objects that this function links into
   the interpreter's object list. Copying such a value copies a pointer, so copies share one
   object. Integers have two forms, and v_big keeps the big one for numbers that do not fit a long
   long. Equality of numbers goes through v_compare, which reports through ok whether an order
   exists. */
static void *new_object(interp *in, size_t size, value_type type)
{
    obj *o = mica_xmalloc(size);
    o->type = type;
    o->next = in->objects;
    in->objects = o;
    in->nobjects++;
    return o;
}

value v_nil(void)
{
    value v;
    v.type = V_NIL;
    v.u.i = 0;
    return v;
}

/* Any non-zero b is stored as 1, so that v_equal can compare two booleans directly. */
value v_bool(int b)
{
    value v;
    v.type = V_BOOL;
    v.u.b = b != 0;
    return v;
}

value v_int(long long i)
{
    value v;
    v.type = V_INT;
    v.u.i = i;
    return v;
}

value v_float(double f)
{
    value v;
    v.type = V_FLOAT;
    v.u.f = f;
    return v;
}

value v_str(interp *in, const char *s, size_t n)
{
    value v;
    /* The characters live in the same allocation as the header, with one more byte for the NUL.
       len is what counts, so the data may hold NUL bytes itself. */
    obj_str *o = new_object(in, offsetof(obj_str, data) + n + 1, V_STR);
    o->len = n;
    /* A null s asks only for the space, which the caller fills. */
    if (n && s)
        memcpy(o->data, s, n);
    o->data[n] = '\0';
    v.type = V_STR;
    v.u.s = o;
    return v;
}

value v_list(interp *in, size_t reserve)
{
    value v;
    obj_list *o = new_object(in, sizeof *o, V_LIST);
    o->n = 0;
    o->cap = reserve;
    o->items = reserve ? mica_xmalloc(reserve * sizeof *o->items) : NULL;
    v.type = V_LIST;
    v.u.list = o;
    return v;
}

/* Takes over the contents of b. They are either freed, when the number fits a plain int, or moved
   into the new object, after which b is reinitialised so that the digits have one owner. */
value v_big(interp *in, bigint *b)
{
    value v;
    long long small;
    obj_big *o;
    if (big_to_i64(b, &small)) {
        big_free(b);
        return v_int(small);
    }
    o = new_object(in, sizeof *o, V_BIG);
    o->v = *b;
    big_init(b);
    v.type = V_BIG;
    v.u.big = o;
    return v;
}

/* list must be of type V_LIST. It is passed by value but points to the shared object, so each copy
   of the list sees the new item. Capacity goes from 0 to 4, then doubles. */
void list_append(value list, value item)
{
    obj_list *l = list.u.list;
    if (l->n == l->cap) {
        l->cap = l->cap ? l->cap * 2 : 4;
        l->items = mica_xrealloc(l->items, l->cap * sizeof *l->items);
    }
    l->items[l->n++] = item;
}

/* Anything other than V_BIG is read as a plain int, so callers must rule out other types first.
   out must already be initialised. */
void v_as_big(value v, bigint *out)
{
    if (v.type == V_BIG)
        big_copy(out, &v.u.big->v);
    else
        big_set_i64(out, v.u.i);
}

static double as_double(value v)
{
    switch (v.type) {
    case V_INT:
        return (double)v.u.i;
    case V_BIG:
        return big_to_double(&v.u.big->v);
    case V_FLOAT:
        return v.u.f;
    default:
        return 0.0;
    }
}

static int is_number(value v)
{
    return v.type == V_INT || v.type == V_BIG || v.type == V_FLOAT;
}

int v_truthy(value v)
{
    switch (v.type) {
    case V_NIL:
        return 0;
    case V_BOOL:
        return v.u.b;
    case V_INT:
        return v.u.i != 0;
    case V_FLOAT:
        return v.u.f != 0.0;
    case V_STR:
        return v.u.s->len != 0;
    case V_LIST:
        return v.u.list->n != 0;
    /* Big integers are true without a test, since v_big turns zero into a plain int. Functions are
       true as well. */
    default:
        return 1;
    }
}

int v_compare(value a, value b, int *ok)
{
    *ok = 1;
    if (a.type == V_INT && b.type == V_INT)
        return (a.u.i > b.u.i) - (a.u.i < b.u.i);
    /* An int against a big integer is compared exactly, as big integers; going through double
       could round two different numbers to the same value. */
    if ((a.type == V_BIG || b.type == V_BIG) && a.type != V_FLOAT && b.type != V_FLOAT &&
        is_number(a) && is_number(b)) {
        bigint x, y;
        int c;
        big_init(&x);
        big_init(&y);
        v_as_big(a, &x);
        v_as_big(b, &y);
        c = big_cmp(&x, &y);
        big_free(&x);
        big_free(&y);
        return c;
    }
    /* At least one side is a float here, so both are compared as doubles. A NaN has no order,
       which clears ok. */
    if (is_number(a) && is_number(b)) {
        double x = as_double(a), y = as_double(b);
        if (isnan(x) || isnan(y)) {
            *ok = 0;
            return 0;
        }
        return (x > y) - (x < y);
    }
    if (a.type == V_STR && b.type == V_STR) {
        size_t n = MICA_MIN(a.u.s->len, b.u.s->len);
        int c = memcmp(a.u.s->data, b.u.s->data, n);
        if (c)
            return c < 0 ? -1 : 1;
        /* When one string is a prefix of the other, the shorter comes first. */
        return (a.u.s->len > b.u.s->len) - (a.u.s->len < b.u.s->len);
    }
    *ok = 0;
    return 0;
}

int v_equal(value a, value b)
{
    int ok, c;
    /* Numbers are equal across types, so 1 equals 1.0, while a NaN is unequal even to itself.
       Other values must share a type. */
    if (is_number(a) && is_number(b)) {
        c = v_compare(a, b, &ok);
        return ok && c == 0;
    }
    if (a.type != b.type)
        return 0;
    switch (a.type) {
    case V_NIL:
        return 1;
    case V_BOOL:
        return a.u.b == b.u.b;
    case V_STR:
        return a.u.s->len == b.u.s->len && memcmp(a.u.s->data, b.u.s->data, a.u.s->len) == 0;
    case V_LIST: {
        size_t i;
        if (a.u.list->n != b.u.list->n)
            return 0;
        for (i = 0; i < a.u.list->n; i++) {
            if (!v_equal(a.u.list->items[i], b.u.list->items[i]))
                return 0;
        }
        return 1;
    }
    /* Functions are equal only if they are the same object. */
    case V_FUNC:
        return a.u.fn == b.u.fn;
    case V_BUILTIN:
        return a.u.bi == b.u.bi;
    default:
        return 0;
    }
}

const char *v_type_name(value v)
{
    /* Indexed by the type tag, so the order must match value_type. Both integer forms read "int",
       and both kinds of function read "fn". */
    static const char *const names[] = {"nil", "bool", "int", "int", "float", "str", "list", "fn", "fn"};
    return names[v.type];
}

static void print_float(double f, strbuf *out)
{
    size_t start = out->len;
    /* The sign of a NaN depends on how it was made, which differs between
       compilers; print every NaN alike. */
    if (isnan(f)) {
        sb_append(out, "nan");
        return;
    }
    if (isinf(f)) {
        sb_append(out, f < 0 ? "-inf" : "inf");
        return;
    }
    sb_printf(out, "%.12g", f);
    /* A float with a whole value gets ".0" to tell it from an int: 3 prints as "3.0", while 1e+20
       stays as it is. The search begins at start so that earlier text in the buffer cannot satisfy
       it. */
    if (!strpbrk(out->data + start, ".e"))
        sb_append(out, ".0");
}

static void print_quoted(const obj_str *s, strbuf *out)
{
    size_t i;
    sb_putc(out, '"');
    for (i = 0; i < s->len; i++) {
        unsigned char c = (unsigned char)s->data[i];
        switch (c) {
        case '"': sb_append(out, "\\\""); break;
        case '\\': sb_append(out, "\\\\"); break;
        case '\n': sb_append(out, "\\n"); break;
        case '\t': sb_append(out, "\\t"); break;
        default:
            if (c < ' ' || c == 127)
                mica_format(out, "\\u{%x}", c);
            else
                sb_putc(out, c);
        }
    }
    sb_putc(out, '"');
}

/* Deep enough for any real data; a list that contains itself stops here. */
#define PRINT_DEPTH 64

static void print_value(value v, strbuf *out, int quoted, int depth)
{
    switch (v.type) {
    case V_NIL:
        sb_append(out, "nil");
        break;
    case V_BOOL:
        sb_append(out, v.u.b ? "true" : "false");
        break;
    case V_INT:
        mica_format(out, "%lld", v.u.i);
        break;
    case V_BIG:
        big_to_string(&v.u.big->v, out);
        break;
    case V_FLOAT:
        print_float(v.u.f, out);
        break;
    case V_STR:
        if (quoted)
            print_quoted(v.u.s, out);
        else
            sb_append_n(out, v.u.s->data, v.u.s->len);
        break;
    case V_LIST: {
        size_t i;
        if (depth >= PRINT_DEPTH) {
            sb_append(out, "[...]");
            break;
        }
        sb_putc(out, '[');
        for (i = 0; i < v.u.list->n; i++) {
            if (i)
                sb_append(out, ", ");
            /* Items are quoted even when the outer call is not, so a list holding the string "1"
               looks different from one holding the number 1. */
            print_value(v.u.list->items[i], out, 1, depth + 1);
        }
        sb_putc(out, ']');
        break;
    }
    case V_FUNC:
        mica_format(out, "<fn %s>", v.u.fn->name);
        break;
    case V_BUILTIN:
        mica_format(out, "<builtin %s>", v.u.bi->name);
        break;
    }
}

void v_print(value v, strbuf *out, int quoted)
{
    print_value(v, out, quoted, 0);
}
