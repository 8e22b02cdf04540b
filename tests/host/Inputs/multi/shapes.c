/*
 * Computes a shape's area, multiplied by SCALE, and its diagonal, which SCALE does not affect.
 */
#include <math.h>

#include "geom.h"

#ifdef VERBOSE
#error "VERBOSE must have been removed with -U"
#endif

double shape_area(const struct shape *s)
{
    return s->width * s->height * SCALE;
}

double shape_diagonal(const struct shape *s)
{
    return sqrt(s->width * s->width + s->height * s->height);
}
