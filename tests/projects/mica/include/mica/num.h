/* Numerics: a random number generator, dense matrices, integration and root
   finding, statistics, and the FFT. */
#ifndef MICA_NUM_H
#define MICA_NUM_H

#include <stddef.h>
#include <stdint.h>

/* numeric.c: a xoshiro 64-bit generator seeded through splitmix. */
typedef struct rng {
    uint64_t s[4];
} rng;

void rng_seed(rng *r, uint64_t seed);
uint64_t rng_next(rng *r);
/* Uniform in [0, bound) without modulo bias. */
uint32_t rng_below(rng *r, uint32_t bound);
double rng_double(rng *r);  /* [0, 1) with 53 random bits */
double rng_normal(rng *r);  /* mean 0, deviation 1 */
void rng_shuffle(rng *r, void *base, size_t n, size_t size);

/* matrix.c: row-major doubles. */
typedef struct matrix {
    int rows, cols;
    double *a;
} matrix;

#define MAT(m, i, j) ((m)->a[(size_t)(i) * (size_t)(m)->cols + (size_t)(j)])

matrix *mat_new(int rows, int cols);
void mat_free(matrix *m);
matrix *mat_copy(const matrix *m);
matrix *mat_identity(int n);
matrix *mat_mul(const matrix *x, const matrix *y);
matrix *mat_transpose(const matrix *m);
/* LU factorisation with partial pivoting in place; perm gets the row order.
   Returns the permutation's sign, or 0 for a singular matrix. */
int mat_lu(matrix *m, int *perm);
double mat_det(const matrix *m);
/* Solves m x = b; returns -1 if m is singular. */
int mat_solve(const matrix *m, const double *b, double *x);
matrix *mat_inverse(const matrix *m);
double mat_norm_inf(const matrix *m);

/* numeric.c */
typedef double (*num_fn)(double x, void *ctx);

double num_simpson(num_fn f, void *ctx, double a, double b, int intervals);
/* Adaptive Simpson to within eps. */
double num_integrate(num_fn f, void *ctx, double a, double b, double eps);
/* Newton's method with df, falling back to bisection on [lo, hi]; returns
   -1 if f(lo) and f(hi) have the same sign. */
int num_root(num_fn f, num_fn df, void *ctx, double lo, double hi, double tol, double *root);
double num_horner(const double *coef, int degree, double x);

typedef struct stats {
    long count;
    double mean;
    double m2;
    double min, max;
} stats;

void stats_init(stats *s);
void stats_add(stats *s, double x);
double stats_variance(const stats *s); /* sample variance */
double stats_stddev(const stats *s);
/* Least squares y = slope x + intercept; returns -1 when x is constant. */
int linear_fit(const double *x, const double *y, size_t n, double *slope, double *intercept, double *r2);
double num_median(double *v, size_t n); /* sorts v */

/* matrix.c: the in-place radix-2 transform; n must be a power of two. */
typedef struct cplx {
    double re, im;
} cplx;

int fft(cplx *x, size_t n, int inverse);
/* Multiplies polynomials with the FFT, rounding to integers. */
void fft_convolve(const long *a, size_t na, const long *b, size_t nb, long long *out);

#endif
