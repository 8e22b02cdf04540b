/* The shapes and statistics of the multi-file test program. */
#ifndef GEOM_H
#define GEOM_H

#ifndef SCALE
#error "SCALE must be given with -D"
#endif

struct shape {
    const char *name;
    double width, height;
};

double shape_area(const struct shape *s);
double shape_diagonal(const struct shape *s);

double mean(const double *v, int n);
double deviation(const double *v, int n);

#endif
