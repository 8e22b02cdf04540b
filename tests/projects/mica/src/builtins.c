/* The built-in functions for numbers, lists and conversions, one table
   row each. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mica/codec.h"
#include "mica/lang.h"
#include "mica/text.h"

#include "builtins.h"

/* Implements the script-callable functions for arithmetic, conversion and lists. Each takes the
   interpreter, an argument count and an argument array, checks the types it needs and returns a
   value, reporting errors through interp_fail. Many index argv without looking at argc, so the
   argument limits in the table at the end must match what each function reads. Text results are
   assembled in the interpreter's one output buffer, which is cleared before and after use. sort()
   also shares two static variables with its comparison callback. */
const char *const builtin_type_names[] = {"nil", "bool", "int", "int", "float", "str", "list", "fn", "fn"};

/* Widens any numeric argument to double, so large integers may lose digits. Booleans are not
   numbers here and fail. fname only serves the error message. */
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
/* The results are floats even for floor and ceil: floor(2.7) gives 2.0, and int() is needed to get
   an integer. */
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
    /* C does not fix the order in which the two arguments are evaluated, so with two bad ones
       either may be reported. */
    return v_float(atan2(num_arg(in, argv, 0, "atan2"), num_arg(in, argv, 1, "atan2")));
}

/* Computes in floating point even for two integers, so results above 2^53 may be inexact. */
static value bi_pow(interp *in, int argc, value *argv)
{
    (void)argc;
    return v_float(pow(num_arg(in, argv, 0, "pow"), num_arg(in, argv, 1, "pow")));
}

/* Uses the stored length and does not search for a terminator. */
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
    /* Must come before the second clear, since the text is still in the shared buffer. */
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

/* Differs from bi_str only in the last argument to v_print. */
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
        /* Written as a negated comparison so that NaN, for which every comparison is false, is
           refused along with the infinities. The limit lies just under 2^63, about 9.22e18, so the
           cast below is defined. */
        if (!(fabs(v.u.f) < 9.2e18))
            interp_fail(in, "int() of %g is out of range", v.u.f);
        return v_int((long long)v.u.f);
    case V_STR: {
        bigint b;
        big_init(&b);
        /* Parsing through a big integer lets strings of any length convert without overflow. */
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
        /* end == data means nothing was parsed, as with an empty string; a character left at end
           means trailing text, as in "12x". Both are refused. */
        if (end == argv[0].u.s->data || *end)
            interp_fail(in, "float() of a string that is no number");
        return v_float(d);
    }
    /* Booleans fail here, although int() turns them into 0 or 1. */
    return v_float(num_arg(in, argv, 0, "float"));
}

static value bi_type(interp *in, int argc, value *argv)
{
    const char *t = v_type_name(argv[0]);
    (void)argc;
    return v_str(in, t, strlen(t));
}

/* Changes the given list in place and returns that same list, unlike sort() and reverse(), which
   build new ones. */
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
    /* Relies on interp_fail not returning: with n at 0, the decrement below would wrap and index
       far outside the list. */
    if (!l->n)
        interp_fail(in, "pop() from an empty list");
    return l->items[--l->n];
}

/* One argument is the end, with start 0 and step 1; two are start and end; a third is the step.
   The end itself is excluded. Big integers are refused by the type check. */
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
        /* Division rounded up: for 0 to 10 by 3 it is 3 plus 1 for the remainder, giving 0, 3, 6,
           9. It works downwards too: 5 to 0 by -2 is 2 plus 1, giving 5, 3, 1. */
        count = (hi - lo) / step + ((hi - lo) % step != 0);
    } else {
        count = 0;
    }
    list = v_list(in, (size_t)count);
    for (i = 0; i < count; i++)
        list_append(list, v_int(lo + i * step));
    return list;
}

/* Serves both min and max: want is -1 or 1 and flips the comparison result. A single list argument
   is replaced by its items, while a single value of another type is returned as it is. */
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
        /* Strictly greater, so among equal values the first one stays. For min of 3 and 1, c is
           negative and want is -1, so the product is positive and 1 wins. */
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

static value bi_gcd(interp *in, int argc, value *argv)
{
    bigint a, b, r;
    (void)argc;
    /* Both types are checked before any limbs are allocated, so a failure here has nothing to
       release. */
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
    /* The digits are already in the buffer, so the temporary number can go before the string is
       made. */
    big_free(&a);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

/* The comparator of sort() reaches its interpreter through these, saved
   and restored around each sort so a comparator may sort too. */
static interp *sort_interp;
/* Nil selects the built-in ordering of v_compare; any other value is called as the comparator. */
static value sort_cmp;

/* Must have the plain two-pointer signature that merge_sort_buf calls, which leaves no room for a
   context argument. */
static int compare_values(const void *pa, const void *pb)
{
    value a = *(const value *)pa, b = *(const value *)pb;
    if (sort_cmp.type != V_NIL) {
        value args[2], r;
        args[0] = a;
        args[1] = b;
        r = interp_call(sort_interp, sort_cmp, 2, args);
        /* Only the sign is kept. Converting the value to int instead could turn 4294967296, or a
           float such as 0.5, into 0 and make unequal items look equal. */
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

/* Sorts a copy and returns it. The argument stays as it was, and a comparator that changes the
   original list cannot disturb the items being sorted. */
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
    /* Set only after both lists exist, directly before the sort that reads them. */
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
    /* Testing before the decrement lets the unsigned index reach 0 and stop, and an empty list
       skips the loop. */
    for (i = argv[0].u.list->n; i-- > 0;)
        list_append(r, argv[0].u.list->items[i]);
    return r;
}

static value bi_assert(interp *in, int argc, value *argv)
{
    if (!v_truthy(argv[0])) {
        /* A second argument that is not a string is ignored and the plain message is used. */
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
    {"atan2", 2, 2, bi_atan2},     {"ceil", 1, 1, bi_ceil},       {"cos", 1, 1, bi_cos},
    {"exp", 1, 1, bi_exp},         {"fabs", 1, 1, bi_fabs},       {"float", 1, 1, bi_float},
    {"floor", 1, 1, bi_floor},     {"gcd", 2, 2, bi_gcd},         {"hex", 1, 1, bi_hex},
    {"int", 1, 1, bi_int},         {"len", 1, 1, bi_len},         {"log", 1, 1, bi_log},
    {"max", 1, -1, bi_max},        {"min", 1, -1, bi_min},        {"pop", 1, 1, bi_pop},
    {"pow", 2, 2, bi_pow},         {"push", 2, -1, bi_push},      {"range", 1, 3, bi_range},
    {"repr", 1, 1, bi_repr},       {"reverse", 1, 1, bi_reverse}, {"sin", 1, 1, bi_sin},
    {"sort", 1, 2, bi_sort},       {"sqrt", 1, 1, bi_sqrt},       {"str", 1, 1, bi_str},
    {"tan", 1, 1, bi_tan},         {"type", 1, 1, bi_type},
};

/* Taken from the table itself, so adding a row needs no change here. */
const size_t mica_nbuiltins = MICA_ARRAY_LEN(mica_builtins);
