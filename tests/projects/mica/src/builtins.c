/* The built-in functions of the script language, one table row each. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mica/codec.h"
#include "mica/lang.h"
#include "mica/text.h"

#define ARG_TYPE(in, argv, i, t, fname)                                                 \
    do {                                                                                \
        if ((argv)[i].type != (t))                                                      \
            interp_fail((in), "%s() wants %s for argument %d, not %s", (fname),         \
                        type_names[t], (i) + 1, v_type_name((argv)[i]));                \
    } while (0)

static const char *const type_names[] = {"nil", "bool", "int", "int", "float", "str", "list", "fn", "fn"};

static double num_arg(interp *in, value *argv, int i, const char *fname)
{
    switch (argv[i].type) {
    case V_INT: return (double)argv[i].u.i;
    case V_BIG: return big_to_double(&argv[i].u.big->v);
    case V_FLOAT: return argv[i].u.f;
    default:
        interp_fail(in, "%s() wants a number, not %s", fname, v_type_name(argv[i]));
        return 0.0;
    }
}

/* One-argument functions of <math.h>, generated: bi_sqrt calls sqrt. */
#define MATH1(name)                                                   \
    static value bi_##name(interp *in, int argc, value *argv)        \
    {                                                                 \
        (void)argc;                                                   \
        return v_float(name(num_arg(in, argv, 0, #name)));            \
    }
MATH1(sqrt)
MATH1(exp)
MATH1(log)
MATH1(sin)
MATH1(cos)
MATH1(tan)
MATH1(atan)
MATH1(floor)
MATH1(ceil)
MATH1(fabs)
#undef MATH1

static value bi_atan2(interp *in, int argc, value *argv)
{
    (void)argc;
    return v_float(atan2(num_arg(in, argv, 0, "atan2"), num_arg(in, argv, 1, "atan2")));
}

static value bi_pow(interp *in, int argc, value *argv)
{
    (void)argc;
    return v_float(pow(num_arg(in, argv, 0, "pow"), num_arg(in, argv, 1, "pow")));
}

static value bi_len(interp *in, int argc, value *argv)
{
    (void)argc;
    if (argv[0].type == V_STR)
        return v_int((long long)argv[0].u.s->len);
    if (argv[0].type == V_LIST)
        return v_int((long long)argv[0].u.list->n);
    interp_fail(in, "len() of %s", v_type_name(argv[0]));
    return v_nil();
}

static value bi_str(interp *in, int argc, value *argv)
{
    value r;
    (void)argc;
    sb_clear(&in->out);
    v_print(argv[0], &in->out, 0);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_repr(interp *in, int argc, value *argv)
{
    value r;
    (void)argc;
    sb_clear(&in->out);
    v_print(argv[0], &in->out, 1);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_int(interp *in, int argc, value *argv)
{
    value v = argv[0];
    (void)argc;
    switch (v.type) {
    case V_INT:
    case V_BIG:
        return v;
    case V_BOOL:
        return v_int(v.u.b);
    case V_FLOAT:
        if (!(fabs(v.u.f) < 9.2e18))
            interp_fail(in, "int() of %g is out of range", v.u.f);
        return v_int((long long)v.u.f);
    case V_STR: {
        bigint b;
        big_init(&b);
        if (big_from_string(&b, v.u.s->data, v.u.s->len) != 0) {
            big_free(&b);
            interp_fail(in, "int() of a string that is no integer");
        }
        return v_big(in, &b);
    }
    default:
        interp_fail(in, "int() of %s", v_type_name(v));
        return v_nil();
    }
}

static value bi_float(interp *in, int argc, value *argv)
{
    (void)argc;
    if (argv[0].type == V_STR) {
        char *end;
        double d = strtod(argv[0].u.s->data, &end);
        if (end == argv[0].u.s->data || *end)
            interp_fail(in, "float() of a string that is no number");
        return v_float(d);
    }
    return v_float(num_arg(in, argv, 0, "float"));
}

static value bi_type(interp *in, int argc, value *argv)
{
    const char *t = v_type_name(argv[0]);
    (void)argc;
    return v_str(in, t, strlen(t));
}

static value bi_push(interp *in, int argc, value *argv)
{
    int i;
    ARG_TYPE(in, argv, 0, V_LIST, "push");
    for (i = 1; i < argc; i++)
        list_append(argv[0], argv[i]);
    return argv[0];
}

static value bi_pop(interp *in, int argc, value *argv)
{
    obj_list *l;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_LIST, "pop");
    l = argv[0].u.list;
    if (!l->n)
        interp_fail(in, "pop() from an empty list");
    return l->items[--l->n];
}

static value bi_range(interp *in, int argc, value *argv)
{
    long long lo = 0, hi, step = 1, i, count;
    value list;
    int k;
    for (k = 0; k < argc; k++)
        ARG_TYPE(in, argv, k, V_INT, "range");
    if (argc == 1) {
        hi = argv[0].u.i;
    } else {
        lo = argv[0].u.i;
        hi = argv[1].u.i;
        if (argc == 3)
            step = argv[2].u.i;
    }
    if (step == 0)
        interp_fail(in, "range() step is zero");
    if ((step > 0 && hi > lo) || (step < 0 && hi < lo)) {
        /* Count in floating point first: hi - lo may not fit. */
        double span = ((double)hi - (double)lo) / (double)step;
        if (span > 1e7)
            interp_fail(in, "range() too long");
        count = (hi - lo) / step + ((hi - lo) % step != 0);
    } else {
        count = 0;
    }
    list = v_list(in, (size_t)count);
    for (i = 0; i < count; i++)
        list_append(list, v_int(lo + i * step));
    return list;
}

static value extreme(interp *in, int argc, value *argv, int want)
{
    value best = argv[0];
    int i, ok;
    if (argc == 1 && argv[0].type == V_LIST) {
        obj_list *l = argv[0].u.list;
        if (!l->n)
            interp_fail(in, "min() or max() of an empty list");
        argc = (int)l->n;
        argv = l->items;
        best = argv[0];
    }
    for (i = 1; i < argc; i++) {
        int c = v_compare(argv[i], best, &ok);
        if (!ok)
            interp_fail(in, "cannot compare %s with %s", v_type_name(argv[i]), v_type_name(best));
        if (c * want > 0)
            best = argv[i];
    }
    return best;
}

static value bi_min(interp *in, int argc, value *argv)
{
    return extreme(in, argc, argv, -1);
}

static value bi_max(interp *in, int argc, value *argv)
{
    return extreme(in, argc, argv, 1);
}

static value bi_abs(interp *in, int argc, value *argv)
{
    bigint b;
    (void)argc;
    switch (argv[0].type) {
    case V_FLOAT:
        return v_float(fabs(argv[0].u.f));
    case V_INT:
        if (argv[0].u.i >= 0)
            return argv[0];
        /* Through a big integer: the most negative int has no positive. */
        /* fall through */
    case V_BIG:
        big_init(&b);
        v_as_big(argv[0], &b);
        b.neg = 0;
        return v_big(in, &b);
    default:
        interp_fail(in, "abs() of %s", v_type_name(argv[0]));
        return v_nil();
    }
}

static value case_map(interp *in, value *argv, int upper, const char *fname)
{
    value r;
    ARG_TYPE(in, argv, 0, V_STR, fname);
    r = v_str(in, argv[0].u.s->data, argv[0].u.s->len);
    if (upper)
        str_upper(r.u.s->data);
    else
        str_lower(r.u.s->data);
    return r;
}

static value bi_upper(interp *in, int argc, value *argv)
{
    (void)argc;
    return case_map(in, argv, 1, "upper");
}

static value bi_lower(interp *in, int argc, value *argv)
{
    (void)argc;
    return case_map(in, argv, 0, "lower");
}

static value bi_substr(interp *in, int argc, value *argv)
{
    long long start, n, len;
    ARG_TYPE(in, argv, 0, V_STR, "substr");
    ARG_TYPE(in, argv, 1, V_INT, "substr");
    len = (long long)argv[0].u.s->len;
    start = argv[1].u.i;
    if (start < 0)
        start = start < -len ? 0 : start + len;
    if (start > len)
        start = len;
    n = len - start;
    if (argc > 2) {
        ARG_TYPE(in, argv, 2, V_INT, "substr");
        if (argv[2].u.i < n)
            n = argv[2].u.i < 0 ? 0 : argv[2].u.i;
    }
    return v_str(in, argv[0].u.s->data + start, (size_t)n);
}

static regex *compile_arg(interp *in, value pattern, const char *fname)
{
    const char *err;
    regex *re;
    if (pattern.type != V_STR)
        interp_fail(in, "%s() wants a pattern string", fname);
    re = re_compile(pattern.u.s->data, 0, &err);
    if (!re)
        interp_fail(in, "%s(): bad pattern: %s", fname, err);
    return re;
}

static value bi_find(interp *in, int argc, value *argv)
{
    regex *re;
    size_t start, end;
    int found;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "find");
    re = compile_arg(in, argv[1], "find");
    found = re_search(re, argv[0].u.s->data, argv[0].u.s->len, &start, &end);
    re_free(re);
    return v_int(found ? (long long)start : -1);
}

/* The whole match and each group as a list of strings, or nil. */
static value bi_match(interp *in, int argc, value *argv)
{
    regex *re;
    size_t start, end;
    value list;
    int g;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "match");
    re = compile_arg(in, argv[1], "match");
    if (!re_search(re, argv[0].u.s->data, argv[0].u.s->len, &start, &end)) {
        re_free(re);
        return v_nil();
    }
    list = v_list(in, (size_t)re_groups(re) + 1);
    for (g = 0; g <= re_groups(re); g++) {
        if (re_group(re, g, &start, &end))
            list_append(list, v_str(in, argv[0].u.s->data + start, end - start));
        else
            list_append(list, v_nil());
    }
    re_free(re);
    return list;
}

static value bi_replace(interp *in, int argc, value *argv)
{
    int i;
    value r;
    (void)argc;
    for (i = 0; i < 3; i++)
        ARG_TYPE(in, argv, i, V_STR, "replace");
    if (!argv[1].u.s->len)
        interp_fail(in, "replace() of an empty string");
    sb_clear(&in->out);
    str_replace_all(&in->out, argv[0].u.s->data, argv[1].u.s->data, argv[2].u.s->data);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_split(interp *in, int argc, value *argv)
{
    vec parts;
    value list;
    size_t i;
    ARG_TYPE(in, argv, 0, V_STR, "split");
    if (argc > 1)
        ARG_TYPE(in, argv, 1, V_STR, "split");
    vec_init(&parts, sizeof(str_span));
    if (argc > 1)
        str_split(argv[0].u.s->data, argv[0].u.s->len, argv[1].u.s->data, 0, &parts);
    else
        str_split(argv[0].u.s->data, argv[0].u.s->len, " \t\n", 1, &parts);
    list = v_list(in, parts.len);
    for (i = 0; i < parts.len; i++) {
        str_span sp = VEC_GET(str_span, &parts, i);
        list_append(list, v_str(in, sp.p, sp.n));
    }
    vec_free(&parts);
    return list;
}

static value bi_join(interp *in, int argc, value *argv)
{
    obj_list *l;
    size_t i;
    value r;
    ARG_TYPE(in, argv, 0, V_LIST, "join");
    if (argc > 1)
        ARG_TYPE(in, argv, 1, V_STR, "join");
    l = argv[0].u.list;
    sb_clear(&in->out);
    for (i = 0; i < l->n; i++) {
        if (i && argc > 1)
            sb_append_n(&in->out, argv[1].u.s->data, argv[1].u.s->len);
        v_print(l->items[i], &in->out, 0);
    }
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_chr(interp *in, int argc, value *argv)
{
    unsigned char buf[4];
    int n = 0;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_INT, "chr");
    if (argv[0].u.i >= 0 && argv[0].u.i <= 0x10FFFF)
        n = utf8_encode((uint32_t)argv[0].u.i, buf);
    if (n == 0)
        interp_fail(in, "chr() of %lld", argv[0].u.i);
    return v_str(in, (const char *)buf, (size_t)n);
}

static value bi_ord(interp *in, int argc, value *argv)
{
    size_t pos = 0;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "ord");
    if (!argv[0].u.s->len)
        interp_fail(in, "ord() of an empty string");
    return v_int(utf8_decode((const unsigned char *)argv[0].u.s->data, argv[0].u.s->len, &pos));
}

static value bi_utf8len(interp *in, int argc, value *argv)
{
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "utf8len");
    return v_int((long long)utf8_length(argv[0].u.s->data, argv[0].u.s->len, NULL));
}

static value bi_sha256(interp *in, int argc, value *argv)
{
    char hex[65];
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "sha256");
    sha256_hex(argv[0].u.s->data, argv[0].u.s->len, hex);
    return v_str(in, hex, 64);
}

static value bi_crc32(interp *in, int argc, value *argv)
{
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "crc32");
    return v_int(crc32_update(0, argv[0].u.s->data, argv[0].u.s->len));
}

static value bi_b64(interp *in, int argc, value *argv)
{
    value r;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "b64");
    sb_clear(&in->out);
    base64_encode((const unsigned char *)argv[0].u.s->data, argv[0].u.s->len, &in->out, 0);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_unb64(interp *in, int argc, value *argv)
{
    value r;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "unb64");
    sb_clear(&in->out);
    if (base64_decode(argv[0].u.s->data, argv[0].u.s->len, &in->out) != 0) {
        sb_clear(&in->out);
        interp_fail(in, "unb64() of text that is not base64");
    }
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_gcd(interp *in, int argc, value *argv)
{
    bigint a, b, r;
    (void)argc;
    if ((argv[0].type != V_INT && argv[0].type != V_BIG) || (argv[1].type != V_INT && argv[1].type != V_BIG))
        interp_fail(in, "gcd() wants integers");
    big_init(&a);
    big_init(&b);
    big_init(&r);
    v_as_big(argv[0], &a);
    v_as_big(argv[1], &b);
    big_gcd(&r, &a, &b);
    big_free(&a);
    big_free(&b);
    return v_big(in, &r);
}

static value bi_hex(interp *in, int argc, value *argv)
{
    bigint a;
    value r;
    (void)argc;
    if (argv[0].type != V_INT && argv[0].type != V_BIG)
        interp_fail(in, "hex() wants an integer");
    big_init(&a);
    v_as_big(argv[0], &a);
    sb_clear(&in->out);
    big_to_hex(&a, &in->out);
    big_free(&a);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

/* The comparator of sort() reaches its interpreter through these, saved
   and restored around each sort so a comparator may sort too. */
static interp *sort_interp;
static value sort_cmp;

static int compare_values(const void *pa, const void *pb)
{
    value a = *(const value *)pa, b = *(const value *)pb;
    if (sort_cmp.type != V_NIL) {
        value args[2], r;
        args[0] = a;
        args[1] = b;
        r = interp_call(sort_interp, sort_cmp, 2, args);
        if (r.type == V_INT)
            return (r.u.i > 0) - (r.u.i < 0);
        if (r.type == V_FLOAT)
            return (r.u.f > 0) - (r.u.f < 0);
        interp_fail(sort_interp, "sort() comparator returned %s", v_type_name(r));
        return 0;
    } else {
        int ok, c = v_compare(a, b, &ok);
        if (!ok)
            interp_fail(sort_interp, "cannot compare %s with %s", v_type_name(a), v_type_name(b));
        return c;
    }
}

static value bi_sort(interp *in, int argc, value *argv)
{
    interp *saved_interp = sort_interp;
    value saved_cmp = sort_cmp, copy, scratch;
    obj_list *l;
    size_t i;
    ARG_TYPE(in, argv, 0, V_LIST, "sort");
    l = argv[0].u.list;
    copy = v_list(in, l->n);
    for (i = 0; i < l->n; i++)
        list_append(copy, l->items[i]);
    /* The scratch space is an object of the interpreter, so an error in the
       comparator leaks nothing. */
    scratch = v_list(in, l->n);
    sort_interp = in;
    sort_cmp = argc > 1 ? argv[1] : v_nil();
    merge_sort_buf(copy.u.list->items, copy.u.list->n, sizeof(value), compare_values, scratch.u.list->items);
    sort_interp = saved_interp;
    sort_cmp = saved_cmp;
    return copy;
}

static value bi_reverse(interp *in, int argc, value *argv)
{
    value r;
    size_t i;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_LIST, "reverse");
    r = v_list(in, argv[0].u.list->n);
    for (i = argv[0].u.list->n; i-- > 0;)
        list_append(r, argv[0].u.list->items[i]);
    return r;
}

static value bi_assert(interp *in, int argc, value *argv)
{
    if (!v_truthy(argv[0])) {
        if (argc > 1 && argv[1].type == V_STR)
            interp_fail(in, "assertion failed: %s", argv[1].u.s->data);
        interp_fail(in, "assertion failed");
    }
    return v_nil();
}

/* Sorted by name for the reader; the interpreter defines them all as
   globals at start-up.  A max_args of -1 means any number. */
const builtin mica_builtins[] = {
    {"abs", 1, 1, bi_abs},         {"assert", 1, 2, bi_assert},   {"atan", 1, 1, bi_atan},
    {"atan2", 2, 2, bi_atan2},     {"b64", 1, 1, bi_b64},         {"ceil", 1, 1, bi_ceil},
    {"chr", 1, 1, bi_chr},         {"cos", 1, 1, bi_cos},         {"crc32", 1, 1, bi_crc32},
    {"exp", 1, 1, bi_exp},         {"fabs", 1, 1, bi_fabs},       {"find", 2, 2, bi_find},
    {"float", 1, 1, bi_float},     {"floor", 1, 1, bi_floor},     {"gcd", 2, 2, bi_gcd},
    {"hex", 1, 1, bi_hex},         {"int", 1, 1, bi_int},         {"join", 1, 2, bi_join},
    {"len", 1, 1, bi_len},         {"log", 1, 1, bi_log},         {"lower", 1, 1, bi_lower},
    {"match", 2, 2, bi_match},     {"max", 1, -1, bi_max},        {"min", 1, -1, bi_min},
    {"ord", 1, 1, bi_ord},         {"pop", 1, 1, bi_pop},         {"pow", 2, 2, bi_pow},
    {"push", 2, -1, bi_push},      {"range", 1, 3, bi_range},     {"replace", 3, 3, bi_replace},
    {"repr", 1, 1, bi_repr},       {"reverse", 1, 1, bi_reverse}, {"sha256", 1, 1, bi_sha256},
    {"sin", 1, 1, bi_sin},         {"sort", 1, 2, bi_sort},       {"split", 1, 2, bi_split},
    {"sqrt", 1, 1, bi_sqrt},       {"str", 1, 1, bi_str},         {"substr", 2, 3, bi_substr},
    {"tan", 1, 1, bi_tan},         {"type", 1, 1, bi_type},       {"unb64", 1, 1, bi_unb64},
    {"upper", 1, 1, bi_upper},     {"utf8len", 1, 1, bi_utf8len},
};

const size_t mica_nbuiltins = MICA_ARRAY_LEN(mica_builtins);
