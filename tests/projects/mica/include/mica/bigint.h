/* Arbitrary-precision signed integers: sign and magnitude, base 2^32. */
#ifndef MICA_BIGINT_H
#define MICA_BIGINT_H

#include <stddef.h>
#include <stdint.h>

#include "mica/common.h"

typedef struct bigint {
    uint32_t *d; /* little-endian limbs; no leading zero limbs */
    size_t n;
    size_t cap;
    int neg; /* never set for zero */
} bigint;

void big_init(bigint *a);
void big_free(bigint *a);
void big_set_i64(bigint *a, long long v);
void big_set_u64(bigint *a, unsigned long long v);
void big_copy(bigint *dst, const bigint *src);
/* 1 if the value fits, storing it. */
int big_to_i64(const bigint *a, long long *out);
double big_to_double(const bigint *a);
int big_is_zero(const bigint *a);
int big_cmp(const bigint *a, const bigint *b);
int big_cmp_mag(const bigint *a, const bigint *b);

/* The results may alias the operands. */
void big_add(bigint *r, const bigint *a, const bigint *b);
void big_sub(bigint *r, const bigint *a, const bigint *b);
void big_mul(bigint *r, const bigint *a, const bigint *b);
void big_mul_small(bigint *r, const bigint *a, uint32_t m);
void big_shl(bigint *r, const bigint *a, unsigned bits);
void big_shr(bigint *r, const bigint *a, unsigned bits);

/* bigint_div.c: truncated division (the quotient rounds toward zero, the
   remainder takes the dividend's sign).  Returns -1 on division by zero. */
int big_divmod(bigint *q, bigint *r, const bigint *a, const bigint *b);
uint32_t big_divmod_small(bigint *q, const bigint *a, uint32_t m);
void big_pow(bigint *r, const bigint *base, unsigned long e);
void big_gcd(bigint *r, const bigint *a, const bigint *b);
/* Decimal, optionally signed; returns 0 on success. */
int big_from_string(bigint *a, const char *s, size_t len);
void big_to_string(const bigint *a, strbuf *out);
void big_to_hex(const bigint *a, strbuf *out);

/* Internal to the two files: limb storage management. */
void big_grow(bigint *a, size_t limbs);
void big_trim(bigint *a);

#endif
