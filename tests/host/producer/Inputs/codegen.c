/*
 * Gives a code generator varied work: a floating-point loop over a table, a stack array whose
 * address escapes through use, an integer division and, under OpenMP, a parallel reduction.
 */
#include <string.h>

struct point { int x, y; };
static double weights[8] = {1, 2, 3, 4, 5, 6, 7, 8};
extern void use(void *);

double dot(const double *a, int n) {
    double sum = 0;
    /* The mask wraps the index into the eight weights, so a[8] is multiplied by weights[0] again. */
    for (int i = 0; i < n; i++) sum += a[i] * weights[i & 7];
    return sum;
}

int shuffle(struct point *p, int k) {
    char buffer[64];
    memcpy(buffer, p, sizeof *p);
    use(buffer);
    /* A y of zero is replaced by 1 to keep the division defined: with p[1] = {9, 0} and k = 1 the
       result is 9 / 1 + 8 = 17. */
    return p[k].x / (p[k].y ? p[k].y : 1) + (k << 3);
}

#ifdef _OPENMP
#include <omp.h>
int threads(int n) {
    int sum = 0;
#pragma omp parallel for reduction(+ : sum)
    for (int i = 0; i < n; i++) sum += i * omp_get_num_threads();
    return sum;
}
#endif
