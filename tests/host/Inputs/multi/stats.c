/*
 * Takes the mean and the population deviation of n values, dividing by n; both are 0 for n 0.
 */
#include <math.h>

#include "geom.h"

double mean(const double *v, int n)
{
    double sum = 0;
    int i;
    for (i = 0; i < n; i++)
        sum += v[i];
    return n ? sum / n : 0;
}

double deviation(const double *v, int n)
{
    double m = mean(v, n), sum = 0;
    int i;
    for (i = 0; i < n; i++)
        sum += (v[i] - m) * (v[i] - m);
    return n ? sqrt(sum / n) : 0;
}
