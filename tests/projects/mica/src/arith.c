/* Arithmetic and comparison on script values.  Integers stay machine
   words while the result fits and become big integers when it does not;
   any float operand makes the operation floating point. */
#include <limits.h>
#include <math.h>
#include <string.h>

#include "mica/lang.h"

/* Evaluates the script's binary operators and unary minus; value_binary picks a path from the
   operator and the operand types. Two machine integers go to int_op, which tests for overflow
   before computing and passes the original values to big_op when the result would not fit. Other
   number pairs go to floating point if either side is a float, otherwise to big_op or power.
   Joining and repeating have their own branches, and what remains is an error. Errors unwind
   through interp_fail to interp_run, so the checks here rely on that call not returning. */
static int is_num(value v)
{
    return v.type == V_INT || v.type == V_BIG || v.type == V_FLOAT;
}

static double to_double(value v)
{
    if (v.type == V_INT)
        return (double)v.u.i;
    if (v.type == V_BIG)
        return big_to_double(&v.u.big->v);
    return v.u.f;
}

static value float_op(interp *in, tok_type op, double x, double y)
{
    switch (op) {
    case T_PLUS: return v_float(x + y);
    case T_MINUS: return v_float(x - y);
    case T_STAR: return v_float(x * y);
    case T_SLASH:
        if (y == 0.0)
            interp_fail(in, "division by zero");
        return v_float(x / y);
    case T_PERCENT:
        if (y == 0.0)
            interp_fail(in, "division by zero");
        /* fmod takes the sign of x, as the integer % does, so -7 % 3 and -7.0 % 3 both give -1. */
        return v_float(fmod(x, y));
    case T_POW: return v_float(pow(x, y));
    default: return v_nil();
    }
}

/* Works on copies of both operands widened to big integers. The result passes through v_big, which
   takes over r and turns it back into a machine integer when it fits. */
static value big_op(interp *in, tok_type op, value a, value b)
{
    bigint x, y, r;
    big_init(&x);
    big_init(&y);
    big_init(&r);
    v_as_big(a, &x);
    v_as_big(b, &y);
    switch (op) {
    case T_PLUS: big_add(&r, &x, &y); break;
    case T_MINUS: big_sub(&r, &x, &y); break;
    case T_STAR: big_mul(&r, &x, &y); break;
    case T_SLASH:
    case T_PERCENT:
        if (big_is_zero(&y)) {
            /* Freed before the error is raised, because the unwinding skips the big_free calls at
               the end. */
            big_free(&x);
            big_free(&y);
            interp_fail(in, "division by zero");
        }
        if (op == T_SLASH)
            big_divmod(&r, NULL, &x, &y);
        else
            big_divmod(NULL, &r, &x, &y);
        break;
    default: break;
    }
    big_free(&x);
    big_free(&y);
    return v_big(in, &r);
}

static value power(interp *in, value a, value b)
{
    bigint x, r;
    long long e;
    /* A negative or big exponent leaves integer arithmetic, so 2 ** -1 gives 0.5. */
    if (b.type != V_INT || b.u.i < 0)
        return v_float(pow(to_double(a), to_double(b)));
    e = b.u.i;
    /* Bound the result's size before computing it: about e * log2|a| bits. */
    if (a.type == V_BIG || (a.u.i != 0 && a.u.i != 1 && a.u.i != -1)) {
        /* 2 ** 100 is estimated at 100 bits and goes ahead, while 2 ** 1000001 is refused before
           any work is done. Bases 0, 1 and -1 skip the estimate since their powers never grow. */
        double bits = (double)e * log2(fabs(to_double(a)));
        if (bits > 1e6)
            interp_fail(in, "integer power too large");
    }
    big_init(&x);
    big_init(&r);
    v_as_big(a, &x);
    big_pow(&r, &x, (unsigned long)e);
    big_free(&x);
    return v_big(in, &r);
}

static value int_op(interp *in, tok_type op, long long x, long long y, value a, value b)
{
    switch (op) {
    case T_PLUS:
        /* Signed overflow is undefined in C, so the test moves y to the other side, where the
           subtraction cannot overflow because the sign of y is already known. */
        if ((y > 0 && x > LLONG_MAX - y) || (y < 0 && x < LLONG_MIN - y))
            break;
        return v_int(x + y);
    case T_MINUS:
        if ((y < 0 && x > LLONG_MAX + y) || (y > 0 && x < LLONG_MIN + y))
            break;
        return v_int(x - y);
    case T_STAR:
        /* One bound for each combination of signs, each dividing the limit by a non-zero operand.
           With x = 4 and y = LLONG_MAX / 2, LLONG_MAX / y is 2, so the product is left to big_op. */
        if (x > 0 ? (y > 0 ? x > LLONG_MAX / y : y < LLONG_MIN / x)
                  : (y > 0 ? x < LLONG_MIN / y : (x != 0 && y < LLONG_MAX / x)))
            break;
        return v_int(x * y);
    case T_SLASH:
        if (y == 0)
            interp_fail(in, "division by zero");
        /* The one quotient that does not fit: its value is LLONG_MAX + 1. */
        if (x == LLONG_MIN && y == -1)
            break;
        return v_int(x / y);
    case T_PERCENT:
        if (y == 0)
            interp_fail(in, "division by zero");
        /* LLONG_MIN % -1 overflows in C just as the division does, and any remainder by -1 is 0. */
        return v_int(y == -1 ? 0 : x % y);
    case T_POW:
        return power(in, a, b);
    default:
        break;
    }
    /* Overflowed: redo it exactly. */
    return big_op(in, op, a, b);
}

static value concat(interp *in, value a, value b)
{
    if (a.type == V_STR) {
        value r = v_str(in, NULL, a.u.s->len + b.u.s->len);
        memcpy(r.u.s->data, a.u.s->data, a.u.s->len);
        memcpy(r.u.s->data + a.u.s->len, b.u.s->data, b.u.s->len);
        return r;
    } else {
        value r = v_list(in, a.u.list->n + b.u.list->n);
        size_t i;
        for (i = 0; i < a.u.list->n; i++)
            list_append(r, a.u.list->items[i]);
        for (i = 0; i < b.u.list->n; i++)
            list_append(r, b.u.list->items[i]);
        return r;
    }
}

static value repeat(interp *in, value s, long long times)
{
    value r;
    long long i;
    /* Caps the result at 1 << 24 bytes by dividing instead of multiplying, so the check itself
       cannot overflow; for 3 repeats the string may have up to 5592405 bytes. A count of 0 skips
       the division and gives an empty string. */
    if (times < 0 || (times > 0 && s.u.s->len > (size_t)(1 << 24) / (size_t)times))
        interp_fail(in, "bad repeat count %lld", times);
    r = v_str(in, NULL, s.u.s->len * (size_t)times);
    for (i = 0; i < times; i++)
        memcpy(r.u.s->data + (size_t)i * s.u.s->len, s.u.s->data, s.u.s->len);
    return r;
}

value value_binary(interp *in, tok_type op, value a, value b)
{
    int ok, c;
    switch (op) {
    case T_EQ: return v_bool(v_equal(a, b));
    case T_NE: return v_bool(!v_equal(a, b));
    case T_LT: case T_LE: case T_GT: case T_GE:
        c = v_compare(a, b, &ok);
        if (!ok)
            interp_fail(in, "cannot compare %s with %s", v_type_name(a), v_type_name(b));
        switch (op) {
        case T_LT: return v_bool(c < 0);
        case T_LE: return v_bool(c <= 0);
        case T_GT: return v_bool(c > 0);
        default: return v_bool(c >= 0);
        }
    default:
        break;
    }
    if (a.type == V_INT && b.type == V_INT)
        return int_op(in, op, a.u.i, b.u.i, a, b);
    if (is_num(a) && is_num(b)) {
        if (a.type == V_FLOAT || b.type == V_FLOAT)
            return float_op(in, op, to_double(a), to_double(b));
        if (op == T_POW)
            return power(in, a, b);
        return big_op(in, op, a, b);
    }
    /* Both sides must have the same type, which lets concat look only at a. */
    if (op == T_PLUS && a.type == b.type && (a.type == V_STR || a.type == V_LIST))
        return concat(in, a, b);
    if (op == T_STAR && a.type == V_STR && b.type == V_INT)
        return repeat(in, a, b.u.i);
    interp_fail(in, "bad operands for '%s': %s and %s", tok_text(op), v_type_name(a), v_type_name(b));
    return v_nil();
}

value value_negate(interp *in, value v)
{
    switch (v.type) {
    case V_INT:
        if (v.u.i != LLONG_MIN)
            return v_int(-v.u.i);
        /* -LLONG_MIN has no machine word, so it is computed as 0 - v and stays a big integer. The
           same subtraction for a big operand can shrink back: negating 2 ** 63 gives a plain int. */
        return big_op(in, T_MINUS, v_int(0), v);
    case V_BIG:
        return big_op(in, T_MINUS, v_int(0), v);
    case V_FLOAT:
        return v_float(-v.u.f);
    default:
        interp_fail(in, "cannot negate %s", v_type_name(v));
        return v_nil();
    }
}
