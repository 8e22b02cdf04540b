/* Big integers: storage, comparison, addition, subtraction, multiplication
   and shifts.  Each operation builds its result in fresh storage, so the
   result may be one of the operands. */
#include <stdlib.h>
#include <string.h>

#include "mica/bigint.h"

/* Stores a number as 32-bit limbs, least significant first, with the sign kept apart in neg. n
   counts the limbs in use and cap those allocated. In normal form the top limb is nonzero and zero
   has n == 0 and neg == 0; big_trim restores this, and comparison and the zero test depend on it.
   The arithmetic fills a local number, trims it and hands its storage to the result, so a result
   must have been initialised before its first use. */
void big_init(bigint *a)
{
    a->d = NULL;
    a->n = 0;
    a->cap = 0;
    a->neg = 0;
}

void big_free(bigint *a)
{
    free(a->d);
    big_init(a);
}

/* Raises capacity only: n is unchanged and the new limbs hold garbage until written. */
void big_grow(bigint *a, size_t limbs)
{
    if (limbs <= a->cap)
        return;
    a->d = mica_xrealloc(a->d, limbs * sizeof *a->d);
    a->cap = limbs;
}

/* Limbs {5, 0, 0} with n = 3 become n = 1. The sign is cleared for zero so that no negative zero
   exists. */
void big_trim(bigint *a)
{
    while (a->n && a->d[a->n - 1] == 0)
        a->n--;
    if (!a->n)
        a->neg = 0;
}

/* Moves t into r, releasing what r held. */
static void replace(bigint *r, bigint *t)
{
    free(r->d);
    *r = *t;
    /* Emptying t leaves r as the only owner of the limbs. */
    big_init(t);
}

void big_set_u64(bigint *a, unsigned long long v)
{
    big_grow(a, 2);
    a->d[0] = (uint32_t)v;
    a->d[1] = (uint32_t)(v >> 32);
    a->n = 2;
    a->neg = 0;
    big_trim(a);
}

void big_set_i64(bigint *a, long long v)
{
    /* Negate in unsigned arithmetic so LLONG_MIN works too. */
    big_set_u64(a, v < 0 ? 0ULL - (unsigned long long)v : (unsigned long long)v);
    a->neg = v < 0;
}

void big_copy(bigint *dst, const bigint *src)
{
    if (dst == src)
        return;
    big_grow(dst, src->n);
    if (src->n)
        memcpy(dst->d, src->d, src->n * sizeof *src->d);
    dst->n = src->n;
    dst->neg = src->neg;
}

/* Returns 0 and leaves *out alone when the value does not fit. */
int big_to_i64(const bigint *a, long long *out)
{
    unsigned long long mag = 0;
    if (a->n > 2)
        return 0;
    if (a->n > 0)
        mag = a->d[0];
    if (a->n > 1)
        mag |= (unsigned long long)a->d[1] << 32;
    if (a->neg) {
        /* The negative side reaches 2^63, one further than the positive side. */
        if (mag > 9223372036854775808ULL)
            return 0;
        /* -(mag - 1) - 1 stays in range even for the most negative value. */
        *out = mag == 0 ? 0 : -(long long)(mag - 1) - 1;
    } else {
        if (mag > 9223372036854775807ULL)
            return 0;
        *out = (long long)mag;
    }
    return 1;
}

/* Works down from the top limb, multiplying by 2^32 each step. Values beyond double precision are
   rounded. */
double big_to_double(const bigint *a)
{
    double r = 0.0;
    size_t i = a->n;
    while (i--)
        r = r * 4294967296.0 + (double)a->d[i];
    return a->neg ? -r : r;
}

int big_is_zero(const bigint *a)
{
    return a->n == 0;
}

/* Comparing lengths first is valid only because both numbers are trimmed. */
int big_cmp_mag(const bigint *a, const bigint *b)
{
    size_t i;
    if (a->n != b->n)
        return a->n < b->n ? -1 : 1;
    for (i = a->n; i-- > 0;) {
        if (a->d[i] != b->d[i])
            return a->d[i] < b->d[i] ? -1 : 1;
    }
    return 0;
}

int big_cmp(const bigint *a, const bigint *b)
{
    int c;
    if (a->neg != b->neg)
        return a->neg ? -1 : 1;
    c = big_cmp_mag(a, b);
    /* For two negatives the larger magnitude is the smaller number: -5 against -3 gives 1,
       returned as -1. */
    return a->neg ? -c : c;
}

static void add_mag(bigint *t, const bigint *a, const bigint *b)
{
    size_t n = MICA_MAX(a->n, b->n), i;
    uint64_t carry = 0;
    /* One extra limb takes the final carry; trimming removes it if it is zero. */
    big_grow(t, n + 1);
    for (i = 0; i < n; i++) {
        uint64_t s = carry;
        if (i < a->n)
            s += a->d[i];
        if (i < b->n)
            s += b->d[i];
        t->d[i] = (uint32_t)s;
        carry = s >> 32;
    }
    t->d[n] = (uint32_t)carry;
    t->n = n + 1;
    big_trim(t);
}

/* |a| >= |b| */
static void sub_mag(bigint *t, const bigint *a, const bigint *b)
{
    size_t i;
    uint64_t borrow = 0;
    big_grow(t, a->n);
    for (i = 0; i < a->n; i++) {
        /* A negative difference wraps around, which sets bit 63: 0 - 1 stores 0xffffffff and
           borrows 1 from the next limb. */
        uint64_t s = (uint64_t)a->d[i] - borrow - (i < b->n ? b->d[i] : 0);
        t->d[i] = (uint32_t)s;
        borrow = s >> 63;
    }
    t->n = a->n;
    big_trim(t);
}

/* The sign of b comes separately so that subtraction can flip it without touching b. For 3 - 5,
   bneg is 1 and the signs differ; 5 is the larger magnitude, so the result is 5 - 3 with bneg,
   that is -2. */
static void add_signed(bigint *r, const bigint *a, const bigint *b, int bneg)
{
    bigint t;
    big_init(&t);
    if (a->neg == bneg) {
        add_mag(&t, a, b);
        t.neg = bneg;
    } else if (big_cmp_mag(a, b) >= 0) {
        sub_mag(&t, a, b);
        t.neg = a->neg;
    } else {
        sub_mag(&t, b, a);
        t.neg = bneg;
    }
    big_trim(&t);
    replace(r, &t);
}

void big_add(bigint *r, const bigint *a, const bigint *b)
{
    add_signed(r, a, b, b->neg);
}

void big_sub(bigint *r, const bigint *a, const bigint *b)
{
    /* Zero must keep sign 0, so it is not flipped. */
    add_signed(r, a, b, b->n ? !b->neg : 0);
}

void big_mul(bigint *r, const bigint *a, const bigint *b)
{
    bigint t;
    size_t i, j;
    big_init(&t);
    if (!a->n || !b->n) {
        replace(r, &t);
        return;
    }
    big_grow(&t, a->n + b->n);
    memset(t.d, 0, (a->n + b->n) * sizeof *t.d);
    for (i = 0; i < a->n; i++) {
        uint64_t carry = 0, ai = a->d[i];
        /* Skipping is fine because memset already zeroed the limb where the carry would go. */
        if (!ai)
            continue;
        for (j = 0; j < b->n; j++) {
            /* The largest possible sum, (2^32 - 1)^2 + 2(2^32 - 1), is exactly 2^64 - 1, so it
               cannot overflow. */
            uint64_t p = ai * b->d[j] + t.d[i + j] + carry;
            t.d[i + j] = (uint32_t)p;
            carry = p >> 32;
        }
        t.d[i + b->n] = (uint32_t)carry;
    }
    t.n = a->n + b->n;
    t.neg = a->neg != b->neg;
    big_trim(&t);
    replace(r, &t);
}

void big_mul_small(bigint *r, const bigint *a, uint32_t m)
{
    bigint t;
    size_t i;
    uint64_t carry = 0;
    big_init(&t);
    big_grow(&t, a->n + 1);
    for (i = 0; i < a->n; i++) {
        uint64_t p = (uint64_t)a->d[i] * m + carry;
        t.d[i] = (uint32_t)p;
        carry = p >> 32;
    }
    t.d[a->n] = (uint32_t)carry;
    t.n = a->n + 1;
    t.neg = a->neg;
    big_trim(&t);
    replace(r, &t);
}

void big_shl(bigint *r, const bigint *a, unsigned bits)
{
    bigint t;
    size_t limbs = bits / 32, i;
    unsigned s = bits % 32;
    big_init(&t);
    if (!a->n) {
        replace(r, &t);
        return;
    }
    big_grow(&t, a->n + limbs + 1);
    memset(t.d, 0, (a->n + limbs + 1) * sizeof *t.d);
    for (i = 0; i < a->n; i++) {
        uint64_t v = (uint64_t)a->d[i] << s;
        /* ORed in because the previous round left its high bits here. A shift by 36 moves one
           whole limb and then 4 bits. */
        t.d[i + limbs] |= (uint32_t)v;
        t.d[i + limbs + 1] = (uint32_t)(v >> 32);
    }
    t.n = a->n + limbs + 1;
    t.neg = a->neg;
    big_trim(&t);
    replace(r, &t);
}

/* Shifts the magnitude; the sign stays unless the result is zero. */
void big_shr(bigint *r, const bigint *a, unsigned bits)
{
    bigint t;
    size_t limbs = bits / 32, i;
    unsigned s = bits % 32;
    big_init(&t);
    if (limbs >= a->n) {
        replace(r, &t);
        return;
    }
    big_grow(&t, a->n - limbs);
    for (i = 0; i + limbs < a->n; i++) {
        /* Joins two neighbouring limbs so that the low bits of the upper one slide into the lower.
           Dropping bits of the magnitude rounds towards zero: -5 shifted by 1 gives -2. */
        uint64_t v = a->d[i + limbs];
        if (i + limbs + 1 < a->n)
            v |= (uint64_t)a->d[i + limbs + 1] << 32;
        t.d[i] = (uint32_t)(v >> s);
    }
    t.n = a->n - limbs;
    t.neg = a->neg;
    big_trim(&t);
    replace(r, &t);
}
