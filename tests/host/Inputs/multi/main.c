/*
 * Prints the area and diagonal of each shape in a fixed table, keeping the areas so that the last
 * line can give their mean and deviation beside SCALE.
 */
#include <stdio.h>

#include "geom.h"

static const struct shape shapes[] = {
    {"square", 2, 2}, {"strip", 10, 0.5}, {"sheet", 21, 29.7}, {"tile", 1.5, 3},
};

int main(void)
{
    double areas[sizeof shapes / sizeof shapes[0]];
    int i, n = sizeof shapes / sizeof shapes[0];
    for (i = 0; i < n; i++) {
        areas[i] = shape_area(&shapes[i]);
        printf("%-8s area %8.3f diagonal %7.3f\n", shapes[i].name, areas[i],
               shape_diagonal(&shapes[i]));
    }
    printf("mean %.3f deviation %.3f scale %d\n", mean(areas, n), deviation(areas, n), SCALE);
    return 0;
}
