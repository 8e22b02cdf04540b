/*
 * Sums 1 to 100 across threads; the reduction gives each a private sum, so the total is 5050
 * however many run.
 */
#include <omp.h>
#include <stdio.h>

int main(void) {
    int sum = 0;
#pragma omp parallel for reduction(+ : sum)
    for (int i = 1; i <= 100; ++i) sum += i;
    printf("sum %d, at most %d threads\n", sum, omp_get_max_threads());
    return 0;
}
