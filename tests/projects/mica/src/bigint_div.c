/* Big integers: division (Knuth's algorithm D), powers, the greatest common
   divisor and conversion to and from text. */
#include <stdlib.h>
#include <string.h>

#include "mica/bigint.h"

/* Divides big integers and builds powers, greatest common divisors and text conversion on that.
   big_divmod is the general entry: it settles the signs and picks a plain copy, the one-limb loop
   or long division according to the operands' size. Decimal text moves in chunks of nine digits,
   multiplied in when reading and divided out when printing. Results are finished in temporaries
   before the old storage is freed, so a result may also be an operand. */
static unsigned leading_zeros(uint32_t x)
{
    unsigned n = 0;
    if (!x)
        return 32;
    while (!(x & 0x80000000u)) {
        x <<= 1;
        n++;
    }
    return n;
}

/* Divides the magnitude by a nonzero m and returns the remainder without a sign; the quotient
   keeps the sign of a. q may be NULL when only the remainder matters. */
uint32_t big_divmod_small(bigint *q, const bigint *a, uint32_t m)
{
    bigint t;
    uint64_t rem = 0;
    size_t i;
    big_init(&t);
    big_grow(&t, a->n);
    for (i = a->n; i-- > 0;) {
        /* rem is below m, so cur / m fits one limb. */
        uint64_t cur = rem << 32 | a->d[i];
        t.d[i] = (uint32_t)(cur / m);
        rem = cur % m;
    }
    t.n = a->n;
    t.neg = a->neg;
    big_trim(&t);
    if (q) {
        free(q->d);
        *q = t;
    } else {
        big_free(&t);
    }
    return (uint32_t)rem;
}

/* Long division of magnitudes with at least two limbs in v. */
static void divide_long(bigint *q, bigint *r, const bigint *u, const bigint *v)
{
    /* The caller ensures |u| >= |v|; otherwise m would wrap. */
    size_t n = v->n, m = u->n - v->n, i, j;
    unsigned s = leading_zeros(v->d[n - 1]);
    uint32_t *vn = mica_xmalloc(n * sizeof *vn);
    uint32_t *un = mica_xmalloc((u->n + 1) * sizeof *un);

    /* Normalise so the divisor's top limb has its high bit set; then the
       estimated quotient digit is at most two too large. */
    for (i = n - 1; i > 0; i--)
        vn[i] = s ? (v->d[i] << s) | (v->d[i - 1] >> (32 - s)) : v->d[i];
    vn[0] = v->d[0] << s;
    /* Takes the bits shifted out at the top. The test on s avoids a shift by 32, which is
       undefined in C. */
    un[u->n] = s ? u->d[u->n - 1] >> (32 - s) : 0;
    for (i = u->n - 1; i > 0; i--)
        un[i] = s ? (u->d[i] << s) | (u->d[i - 1] >> (32 - s)) : u->d[i];
    un[0] = u->d[0] << s;

    big_grow(q, m + 1);
    q->n = m + 1;
    for (j = m + 1; j-- > 0;) {
        /* Estimates the next quotient digit from the top two limbs of what remains and the top
           limb of the divisor. */
        uint64_t num = (uint64_t)un[j + n] << 32 | un[j + n - 1];
        uint64_t qhat = num / vn[n - 1], rhat = num % vn[n - 1];
        uint64_t borrow = 0, carry = 0, t;

        /* The divisor's second limb exposes most estimates that are too large. Once rhat exceeds
           32 bits the test can no longer hold, and rhat << 32 would lose bits, so the loop stops. */
        while (qhat >> 32 || qhat * vn[n - 2] > (rhat << 32 | un[j + n - 2])) {
            qhat--;
            rhat += vn[n - 1];
            if (rhat >> 32)
                break;
        }
        /* Subtracts qhat times the divisor in place; carry belongs to the product and borrow to
           the difference. */
        for (i = 0; i < n; i++) {
            uint64_t p = qhat * vn[i] + carry;
            carry = p >> 32;
            t = (uint64_t)un[i + j] - (p & 0xffffffffu) - borrow;
            un[i + j] = (uint32_t)t;
            borrow = t >> 63;
        }
        t = (uint64_t)un[j + n] - carry - borrow;
        un[j + n] = (uint32_t)t;
        if (t >> 63) {
            /* Rare: the estimate was one too large, so add one divisor back. */
            uint64_t c = 0;
            qhat--;
            for (i = 0; i < n; i++) {
                uint64_t sum = (uint64_t)un[i + j] + vn[i] + c;
                un[i + j] = (uint32_t)sum;
                c = sum >> 32;
            }
            un[j + n] = (uint32_t)(un[j + n] + c);
        }
        q->d[j] = (uint32_t)qhat;
    }
    big_trim(q);

    /* The low n limbs now hold the remainder, still shifted by s, so it is shifted back. */
    big_grow(r, n);
    for (i = 0; i < n; i++)
        r->d[i] = s ? (un[i] >> s) | (un[i + 1] << (32 - s)) : un[i];
    r->n = n;
    big_trim(r);
    free(vn);
    free(un);
}

/* Truncates towards zero, and the remainder takes the sign of a: -7 by 2 gives -3 and -1. A zero
   divisor returns -1 with q and r untouched. Either may be NULL. */
int big_divmod(bigint *q, bigint *r, const bigint *a, const bigint *b)
{
    bigint tq, tr;
    int qneg = a->neg != b->neg, rneg = a->neg;

    if (!b->n)
        return -1;
    big_init(&tq);
    big_init(&tr);
    if (big_cmp_mag(a, b) < 0) {
        big_copy(&tr, a);
    } else if (b->n == 1) {
        uint32_t rem = big_divmod_small(&tq, a, b->d[0]);
        big_set_u64(&tr, rem);
    } else {
        divide_long(&tq, &tr, a, b);
    }
    tq.neg = tq.n ? qneg : 0;
    tr.neg = tr.n ? rneg : 0;
    if (q) {
        free(q->d);
        *q = tq;
    } else {
        big_free(&tq);
    }
    if (r) {
        free(r->d);
        *r = tr;
    } else {
        big_free(&tr);
    }
    return 0;
}

/* Squares the base once per bit of e and multiplies in the squares whose bit is set: for e = 5,
   base and base^4. An exponent of 0 gives 1 for any base. */
void big_pow(bigint *r, const bigint *base, unsigned long e)
{
    bigint acc, sq;
    big_init(&acc);
    big_init(&sq);
    big_set_u64(&acc, 1);
    big_copy(&sq, base);
    while (e) {
        if (e & 1)
            big_mul(&acc, &acc, &sq);
        e >>= 1;
        /* Skips a last, largest squaring that nothing would use. */
        if (e)
            big_mul(&sq, &sq, &sq);
    }
    big_free(&sq);
    free(r->d);
    *r = acc;
}

/* Euclid's algorithm on magnitudes: 12 and 18 become (18, 12), (12, 6), (6, 0), giving 6. If both
   are zero the result is zero. */
void big_gcd(bigint *r, const bigint *a, const bigint *b)
{
    bigint x, y, t;
    big_init(&x);
    big_init(&y);
    big_init(&t);
    big_copy(&x, a);
    big_copy(&y, b);
    x.neg = y.neg = 0;
    while (y.n) {
        big_divmod(NULL, &t, &x, &y);
        big_free(&x);
        x = y;
        y = t;
        /* y owns the limbs now; without this the next big_divmod would free them through t. */
        big_init(&t);
    }
    big_free(&y);
    free(r->d);
    *r = x;
}

/* Accepts an optional sign and then digits only. Returns -1 for anything else, including a lone
   sign, and leaves a unchanged. */
int big_from_string(bigint *a, const char *s, size_t len)
{
    size_t i = 0;
    int neg = 0;
    bigint t;

    if (i < len && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    if (i == len)
        return -1;
    big_init(&t);
    while (i < len) {
        uint32_t chunk = 0, scale = 1;
        int k;
        /* Nine digits at a time: 10^9 still fits a limb. */
        for (k = 0; k < 9 && i < len; k++, i++) {
            if (s[i] < '0' || s[i] > '9') {
                big_free(&t);
                return -1;
            }
            chunk = chunk * 10 + (uint32_t)(s[i] - '0');
            scale *= 10;
        }
        /* scale matches the digits actually read, so a short last chunk works: "12345678901" is
           123456789 * 100 + 1. */
        big_mul_small(&t, &t, scale);
        if (chunk) {
            bigint c;
            big_init(&c);
            big_set_u64(&c, chunk);
            big_add(&t, &t, &c);
            big_free(&c);
        }
    }
    t.neg = t.n ? neg : 0;
    free(a->d);
    *a = t;
    return 0;
}

void big_to_string(const bigint *a, strbuf *out)
{
    bigint t;
    uint32_t *chunks;
    size_t n = 0;
    if (!a->n) {
        sb_putc(out, '0');
        return;
    }
    /* Each limb yields at most 1.07 chunks of nine digits. */
    chunks = mica_xmalloc((a->n * 2 + 1) * sizeof *chunks);
    big_init(&t);
    big_copy(&t, a);
    /* Remainders come out lowest chunk first, so they are stored and printed in reverse. */
    while (t.n)
        chunks[n++] = big_divmod_small(&t, &t, 1000000000u);
    big_free(&t);
    if (a->neg)
        sb_putc(out, '-');
    /* Only the top chunk goes without leading zeros: 1000000005 has chunks 5 and 1 and prints as
       "1" then "000000005". */
    mica_format(out, "%u", (unsigned)chunks[--n]);
    while (n--)
        mica_format(out, "%09u", (unsigned)chunks[n]);
    free(chunks);
}

void big_to_hex(const bigint *a, strbuf *out)
{
    size_t i;
    if (a->neg)
        sb_putc(out, '-');
    if (!a->n) {
        sb_append(out, "0x0");
        return;
    }
    /* The top limb is nonzero, so it needs no padding; each lower limb must show all eight digits. */
    mica_format(out, "0x%x", (unsigned)a->d[a->n - 1]);
    for (i = a->n - 1; i-- > 0;)
        mica_format(out, "%08x", (unsigned)a->d[i]);
}
