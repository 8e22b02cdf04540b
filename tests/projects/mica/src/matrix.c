/* Dense matrices (products, LU factorisation with partial pivoting, linear
   systems, determinants, inverses) and the iterative radix-2 FFT with
   polynomial multiplication by it. */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"
#include "mica/num.h"

/* Creates matrices, factors them, and transforms complex arrays in place. The solver, determinant
   and inverse copy their argument and hand the copy to mat_lu, which packs both triangular factors
   into it and records the row order in perm; lu_solve then needs that same pair. Matrices returned
   here belong to the caller and go back through mat_free. mat_new zero-fills the elements, which
   mat_identity and mat_mul build on. The convolution pads its inputs, transforms them, multiplies
   point by point and transforms back. */
matrix *mat_new(int rows, int cols)
{
    matrix *m = mica_xmalloc(sizeof *m);
    m->rows = rows;
    m->cols = cols;
    m->a = mica_xcalloc((size_t)rows * (size_t)cols, sizeof *m->a);
    return m;
}

void mat_free(matrix *m)
{
    if (m) {
        free(m->a);
        free(m);
    }
}

matrix *mat_copy(const matrix *m)
{
    matrix *c = mat_new(m->rows, m->cols);
    memcpy(c->a, m->a, (size_t)m->rows * (size_t)m->cols * sizeof *m->a);
    return c;
}

matrix *mat_identity(int n)
{
    matrix *m = mat_new(n, n);
    int i;
    for (i = 0; i < n; i++)
        MAT(m, i, i) = 1.0;
    return m;
}

/* Returns NULL when the inner sizes differ; otherwise a new rows-of-x by cols-of-y matrix. */
matrix *mat_mul(const matrix *x, const matrix *y)
{
    matrix *r;
    int i, j, k;
    if (x->cols != y->rows)
        return NULL;
    r = mat_new(x->rows, y->cols);
    /* i-k-j order walks both y and r along rows. */
    for (i = 0; i < x->rows; i++) {
        for (k = 0; k < x->cols; k++) {
            double xik = MAT(x, i, k);
            if (xik == 0.0)
                continue;
            for (j = 0; j < y->cols; j++)
                MAT(r, i, j) += xik * MAT(y, k, j);
        }
    }
    return r;
}

matrix *mat_transpose(const matrix *m)
{
    matrix *t = mat_new(m->cols, m->rows);
    int i, j;
    for (i = 0; i < m->rows; i++)
        for (j = 0; j < m->cols; j++)
            MAT(t, j, i) = MAT(m, i, j);
    return t;
}

/* Factors a square m in place. U ends up on and above the diagonal, the multipliers of L below it,
   and L's diagonal of ones is implied. perm[i] names the original row now at i. Returns 1 or -1
   for an even or odd number of swaps, or 0 for a singular matrix, which leaves m partly reduced.
   Rows {0, 2} and {3, 4} swap to give U = {3, 4}, {0, 2} with sign -1, so the determinant is -1 *
   3 * 2 = -6. */
int mat_lu(matrix *m, int *perm)
{
    int n = m->rows, i, j, k, sign = 1;
    for (i = 0; i < n; i++)
        perm[i] = i;
    for (k = 0; k < n; k++) {
        int p = k;
        double best = fabs(MAT(m, k, k));
        /* Taking the largest entry in the column as pivot keeps the multipliers at most 1 in size,
           which limits rounding error. */
        for (i = k + 1; i < n; i++) {
            if (fabs(MAT(m, i, k)) > best) {
                best = fabs(MAT(m, i, k));
                p = i;
            }
        }
        if (best < 1e-300)
            return 0;
        if (p != k) {
            int t = perm[p];
            perm[p] = perm[k];
            perm[k] = t;
            /* Whole rows move, including the multipliers left of column k, so that L stays in step
               with perm. */
            for (j = 0; j < n; j++) {
                double d = MAT(m, p, j);
                MAT(m, p, j) = MAT(m, k, j);
                MAT(m, k, j) = d;
            }
            sign = -sign;
        }
        for (i = k + 1; i < n; i++) {
            /* The multiplier is stored where elimination would leave a zero, so L needs no extra
               storage. */
            double f = MAT(m, i, k) /= MAT(m, k, k);
            for (j = k + 1; j < n; j++)
                MAT(m, i, j) -= f * MAT(m, k, j);
        }
    }
    return sign;
}

double mat_det(const matrix *m)
{
    matrix *lu = mat_copy(m);
    int *perm = mica_xmalloc((size_t)m->rows * sizeof *perm);
    int sign = mat_lu(lu, perm), i;
    double d = sign;
    /* A sign of 0 skips the product, since the factors are then incomplete. */
    for (i = 0; sign && i < m->rows; i++)
        d *= MAT(lu, i, i);
    mat_free(lu);
    free(perm);
    return sign ? d : 0.0;
}

/* Solves by forward and then back substitution. x must not overlap b, because the first pass
   writes x while later rows may still read b. With the factors {3, 4}, {0, 2}, perm {1, 0} and b =
   {4, 11}, the first pass gives {11, 4} and the second x[1] = 4 / 2 = 2, then x[0] = (11 - 4 * 2)
   / 3 = 1. */
static void lu_solve(const matrix *lu, const int *perm, const double *b, double *x)
{
    int n = lu->rows, i, j;
    for (i = 0; i < n; i++) {
        double s = b[perm[i]];
        for (j = 0; j < i; j++)
            s -= MAT(lu, i, j) * x[j];
        /* No division here: L has ones on its diagonal. */
        x[i] = s;
    }
    for (i = n - 1; i >= 0; i--) {
        double s = x[i];
        for (j = i + 1; j < n; j++)
            s -= MAT(lu, i, j) * x[j];
        x[i] = s / MAT(lu, i, i);
    }
}

/* Returns -1 for a singular matrix and leaves x untouched. */
int mat_solve(const matrix *m, const double *b, double *x)
{
    matrix *lu = mat_copy(m);
    int *perm = mica_xmalloc((size_t)m->rows * sizeof *perm);
    int ok = mat_lu(lu, perm) != 0;
    if (ok)
        lu_solve(lu, perm, b, x);
    mat_free(lu);
    free(perm);
    return ok ? 0 : -1;
}

/* Factors once, then solves for one column of the inverse at a time; a singular matrix gives NULL. */
matrix *mat_inverse(const matrix *m)
{
    int n = m->rows, i, j;
    matrix *lu = mat_copy(m), *inv;
    int *perm = mica_xmalloc((size_t)n * sizeof *perm);
    double *e, *col;
    if (!mat_lu(lu, perm)) {
        mat_free(lu);
        free(perm);
        return NULL;
    }
    inv = mat_new(n, n);
    e = mica_xcalloc((size_t)n, sizeof *e);
    col = mica_xmalloc((size_t)n * sizeof *col);
    for (j = 0; j < n; j++) {
        e[j] = 1.0;
        lu_solve(lu, perm, e, col);
        /* Clear the entry again so that e is a unit vector in the next round. */
        e[j] = 0.0;
        for (i = 0; i < n; i++)
            MAT(inv, i, j) = col[i];
    }
    free(e);
    free(col);
    free(perm);
    mat_free(lu);
    return inv;
}

/* The largest row sum of absolute values: {1, -2}, {3, 0.5} gives 3.5. */
double mat_norm_inf(const matrix *m)
{
    double best = 0.0;
    int i, j;
    for (i = 0; i < m->rows; i++) {
        double s = 0.0;
        for (j = 0; j < m->cols; j++)
            s += fabs(MAT(m, i, j));
        if (s > best)
            best = s;
    }
    return best;
}

static const double PI = 3.14159265358979323846;

/* Works for power-of-two sizes; others return -1 with x unchanged. The inverse flips the sign of
   the angle and divides by n, so a forward and an inverse pass restore the input up to rounding. */
int fft(cplx *x, size_t n, int inverse)
{
    size_t i, j, len;
    if (n == 0 || (n & (n - 1)) != 0)
        return -1;
    /* Bit-reversal permutation. */
    for (i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        /* Adds one to j from the top bit down, carrying to the right. For n = 8, j runs 4, 2, 6, 1
           as i runs 1 to 4. */
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        /* Swapping when i < j handles a pair once; a second swap would undo it. */
        if (i < j) {
            cplx t = x[i];
            x[i] = x[j];
            x[j] = t;
        }
    }
    for (len = 2; len <= n; len <<= 1) {
        double ang = 2 * PI / (double)len * (inverse ? 1 : -1);
        cplx w1;
        w1.re = cos(ang);
        w1.im = sin(ang);
        for (i = 0; i < n; i += len) {
            cplx w = {1.0, 0.0};
            for (j = 0; j < len / 2; j++) {
                /* Both inputs are copied first because their slots are overwritten below. */
                cplx u = x[i + j], v = x[i + j + len / 2], t;
                t.re = v.re * w.re - v.im * w.im;
                t.im = v.re * w.im + v.im * w.re;
                x[i + j].re = u.re + t.re;
                x[i + j].im = u.im + t.im;
                x[i + j + len / 2].re = u.re - t.re;
                x[i + j + len / 2].im = u.im - t.im;
                t.re = w.re * w1.re - w.im * w1.im;
                t.im = w.re * w1.im + w.im * w1.re;
                w = t;
            }
        }
    }
    if (inverse) {
        for (i = 0; i < n; i++) {
            x[i].re /= (double)n;
            x[i].im /= (double)n;
        }
    }
    return 0;
}

/* out must hold na + nb - 1 values and is left untouched when either input is empty. Rounding
   recovers the exact integers as long as the floating-point error stays under one half. */
void fft_convolve(const long *a, size_t na, const long *b, size_t nb, long long *out)
{
    size_t n = 1, i;
    cplx *fa, *fb;
    if (!na || !nb)
        return;
    /* A cyclic convolution of smaller size would wrap high terms onto low ones. Lengths 3 and 4
       need 6 terms, so n becomes 8. */
    while (n < na + nb - 1)
        n <<= 1;
    fa = mica_xcalloc(n, sizeof *fa);
    fb = mica_xcalloc(n, sizeof *fb);
    for (i = 0; i < na; i++)
        fa[i].re = (double)a[i];
    for (i = 0; i < nb; i++)
        fb[i].re = (double)b[i];
    fft(fa, n, 0);
    fft(fb, n, 0);
    for (i = 0; i < n; i++) {
        cplx t;
        t.re = fa[i].re * fb[i].re - fa[i].im * fb[i].im;
        t.im = fa[i].re * fb[i].im + fa[i].im * fb[i].re;
        fa[i] = t;
    }
    fft(fa, n, 1);
    for (i = 0; i < na + nb - 1; i++)
        out[i] = llround(fa[i].re);
    free(fa);
    free(fb);
}
