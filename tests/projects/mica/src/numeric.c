/* Random numbers, integration, root finding, polynomials and statistics.
   The generator is xoshiro256**: the same sequence from the same seed on
   every platform, unlike the C library's rand(). */
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "mica/common.h"
#include "mica/num.h"
#include "mica/text.h"

/* Supplies a seeded generator with the draws derived from it, plus numerical routines that work on
   callbacks or plain arrays. The draws go through rng_next and advance the caller's rng, so the
   order of calls decides the results. The integrators and the root finder hand ctx on to the
   callback unchanged. A stats value must pass through stats_init before stats_add, and can be
   queried between additions. */
static uint64_t splitmix(uint64_t *x)
{
    uint64_t z = (*x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

/* k must lie between 1 and 63, as a shift by 64 is undefined. */
static inline uint64_t rotl(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

void rng_seed(rng *r, uint64_t seed)
{
    int i;
    /* splitmix steps the local seed and maps distinct inputs to distinct outputs, so the four
       words differ and cannot all be zero, a state the generator would never leave. */
    for (i = 0; i < 4; i++)
        r->s[i] = splitmix(&seed);
}

uint64_t rng_next(rng *r)
{
    uint64_t *s = r->s;
    /* Both values come from the state before the update, so they must be taken before s[1]
       changes. */
    uint64_t result = rotl(s[1] * 5, 7) * 9, t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = rotl(s[3], 45);
    return result;
}

uint32_t rng_below(rng *r, uint32_t bound)
{
    /* Reject the values that would make some results more likely. */
    uint32_t threshold, x;
    if (bound < 2)
        return 0;
    /* This is 2^32 mod bound. For bound 10 it is 6: dropping 0 to 5 leaves 4294967290 values, a
       multiple of 10. */
    threshold = (uint32_t)(0u - bound) % bound;
    do
        x = (uint32_t)(rng_next(r) >> 32);
    while (x < threshold);
    return x % bound;
}

double rng_double(rng *r)
{
    /* The top 53 bits scaled by 2^-53, so the result is at least 0 and below 1. */
    return (double)(rng_next(r) >> 11) * (1.0 / 9007199254740992.0);
}

double rng_normal(rng *r)
{
    /* Box-Muller; 1 - u keeps the logarithm's argument above zero. */
    double u = 1.0 - rng_double(r), v = rng_double(r);
    return sqrt(-2.0 * log(u)) * cos(6.283185307179586 * v);
}

/* Fisher-Yates from the end. Elements larger than 64 bytes are left in their order. */
void rng_shuffle(rng *r, void *base, size_t n, size_t size)
{
    unsigned char *a = base, tmp[64];
    size_t i;
    if (n < 2 || size > sizeof tmp)
        return;
    for (i = n - 1; i > 0; i--) {
        /* j may equal i; leaving that out would rule out orders in which an element stays put. */
        size_t j = rng_below(r, (uint32_t)(i + 1));
        memcpy(tmp, a + i * size, size);
        memcpy(a + i * size, a + j * size, size);
        memcpy(a + j * size, tmp, size);
    }
}

double num_simpson(num_fn f, void *ctx, double a, double b, int intervals)
{
    double h, s;
    int i;
    if (intervals < 2)
        intervals = 2;
    /* Simpson's rule needs an even count: 3 becomes 4, with weights 1, 4, 2, 4, 1. */
    if (intervals % 2)
        intervals++;
    h = (b - a) / intervals;
    s = f(a, ctx) + f(b, ctx);
    for (i = 1; i < intervals; i++)
        s += f(a + i * h, ctx) * (i % 2 ? 4.0 : 2.0);
    return s * h / 3.0;
}

/* Takes the three known values and the estimate for the whole interval, so a level calls f just
   twice. */
static double adaptive(num_fn f, void *ctx, double a, double b, double fa, double fm, double fb,
                       double whole, double eps, int depth)
{
    double m = (a + b) / 2, lm = (a + m) / 2, rm = (m + b) / 2;
    double flm = f(lm, ctx), frm = f(rm, ctx);
    double left = (m - a) / 6 * (fa + 4 * flm + fm), right = (b - m) / 6 * (fm + 4 * frm + fb);
    double delta = left + right - whole;
    /* Halving the step cuts Simpson's error about 16 times, so delta is about 15 times what
       remains. For x^4 on 0 to 1, whole is 0.208333 and the halves sum to 0.200521; adding delta /
       15 gives 0.2. */
    if (depth <= 0 || fabs(delta) <= 15 * eps)
        return left + right + delta / 15;
    return adaptive(f, ctx, a, m, fa, flm, fm, left, eps / 2, depth - 1) +
           adaptive(f, ctx, m, b, fm, frm, fb, right, eps / 2, depth - 1);
}

double num_integrate(num_fn f, void *ctx, double a, double b, double eps)
{
    double fa = f(a, ctx), fb = f(b, ctx), fm = f((a + b) / 2, ctx);
    return adaptive(f, ctx, a, b, fa, fm, fb, (b - a) / 6 * (fa + 4 * fm + fb), eps, 40);
}

/* Newton steps inside a bracket, or bisection when df is null. Returns -1 if f has the same sign
   at both ends. For x^2 - 2 on 0 to 2 it tries 1, then 1.5, then 1.41667. */
int num_root(num_fn f, num_fn df, void *ctx, double lo, double hi, double tol, double *root)
{
    double flo = f(lo, ctx), fhi = f(hi, ctx), x;
    int i;
    if (flo == 0.0) {
        *root = lo;
        return 0;
    }
    if (fhi == 0.0) {
        *root = hi;
        return 0;
    }
    if ((flo < 0) == (fhi < 0))
        return -1;
    x = (lo + hi) / 2;
    for (i = 0; i < 200; i++) {
        double fx = f(x, ctx), d = df ? df(x, ctx) : 0.0, next;
        if (fx == 0.0)
            break;
        /* Keep the bracket, so a wild Newton step can be caught. */
        if ((fx < 0) == (flo < 0)) {
            lo = x;
            flo = fx;
        } else {
            hi = x;
        }
        /* Without a usable slope, lo - 1 falls outside the bracket and forces the bisection below. */
        next = d != 0.0 ? x - fx / d : lo - 1.0;
        if (next <= lo || next >= hi)
            next = (lo + hi) / 2;
        if (fabs(next - x) < tol) {
            x = next;
            break;
        }
        x = next;
    }
    *root = x;
    return 0;
}

/* coef[i] belongs to x^i, so degree + 1 entries are read. {1, 2, 3} at 2 goes 3, 8, 17. */
double num_horner(const double *coef, int degree, double x)
{
    double r = 0.0;
    int i;
    for (i = degree; i >= 0; i--)
        r = r * x + coef[i];
    return r;
}

void stats_init(stats *s)
{
    s->count = 0;
    s->mean = 0.0;
    s->m2 = 0.0;
    s->min = HUGE_VAL;
    s->max = -HUGE_VAL;
}

void stats_add(stats *s, double x)
{
    /* Welford's update: no catastrophic cancellation for large means. */
    double d = x - s->mean;
    s->count++;
    s->mean += d / (double)s->count;
    /* One factor uses the old mean and the other the new one. Adding 2 then 4 gives mean 3 and m2
       = 2 * 1 = 2. */
    s->m2 += d * (x - s->mean);
    if (x < s->min)
        s->min = x;
    if (x > s->max)
        s->max = x;
}

double stats_variance(const stats *s)
{
    return s->count > 1 ? s->m2 / (double)(s->count - 1) : 0.0;
}

double stats_stddev(const stats *s)
{
    return sqrt(stats_variance(s));
}

int linear_fit(const double *x, const double *y, size_t n, double *slope, double *intercept, double *r2)
{
    double mx = 0, my = 0, sxx = 0, sxy = 0, syy = 0;
    size_t i;
    if (n < 2)
        return -1;
    for (i = 0; i < n; i++) {
        mx += x[i];
        my += y[i];
    }
    mx /= (double)n;
    my /= (double)n;
    for (i = 0; i < n; i++) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    /* With all x equal no slope exists; the outputs stay unset. */
    if (sxx == 0.0)
        return -1;
    *slope = sxy / sxx;
    *intercept = my - *slope * mx;
    *r2 = syy == 0.0 ? 1.0 : sxy * sxy / (sxx * syy);
    return 0;
}

/* Sorts the caller's array in place. */
double num_median(double *v, size_t n)
{
    if (!n)
        return 0.0;
    quick_sort(v, n, sizeof *v, cmp_double);
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
