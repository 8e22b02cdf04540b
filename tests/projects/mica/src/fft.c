/* The iterative radix-2 FFT, and polynomial multiplication with it. */
#include <math.h>
#include <stdlib.h>

#include "mica/common.h"
#include "mica/num.h"

/* Transforms complex arrays in place and uses that to multiply polynomials with integer
   coefficients. fft_convolve pads both inputs, transforms them, multiplies point by point,
   transforms back and rounds. */
static const double PI = 3.14159265358979323846;

/* The length must be a power of two, else -1 is returned and x is untouched. Only the inverse
   divides by n, so a forward and an inverse pass restore the input. */
int fft(cplx *x, size_t n, int inverse)
{
    size_t i, j, len;
    if (n == 0 || (n & (n - 1)) != 0)
        return -1;
    /* Bit-reversal permutation. */
    for (i = 1, j = 0; i < n; i++) {
        /* Adds one to j from the top bit down. For n = 8, j runs 4, 2, 6, 1, and i < j makes each
           pair swap once. */
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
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

void fft_convolve(const long *a, size_t na, const long *b, size_t nb, long long *out)
{
    size_t n = 1, i;
    cplx *fa, *fb;
    if (!na || !nb)
        return;
    /* Products wrap around at n, so n must cover all na + nb - 1 coefficients: lengths 3 and 3
       need 5 and get 8. */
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
