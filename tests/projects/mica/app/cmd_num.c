/* The numeric commands: statistics with a line fit, and linear systems. */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app.h"
#include "mica/containers.h"
#include "mica/num.h"
#include "mica/text.h"

/* Reads the numbers of one line; returns how many, or -1 for a word that
   is no number. */
static int line_numbers(str_span line, vec *out)
{
    vec fields;
    size_t i;
    int n = 0;
    vec_init(&fields, sizeof(str_span));
    /* Blanks, tabs and commas all separate words, so "1, 2" and "1 2" should read alike. */
    str_split(line.p, line.n, " \t,", 1, &fields);
    for (i = 0; i < fields.len; i++) {
        str_span f = VEC_GET(str_span, &fields, i);
        char buf[64], *end;
        double d;
        /* strtod needs a NUL-terminated string and a span has none, so the word is copied into
           buf. A word of 64 bytes or more leaves no room for the NUL and is rejected rather than
           cut short. */
        if (f.n >= sizeof buf) {
            n = -1;
            break;
        }
        memcpy(buf, f.p, f.n);
        buf[f.n] = '\0';
        d = strtod(buf, &end);
        /* The whole word must be consumed: "12abc" stops at 'a' and gives -1. Numbers already
           pushed from the line stay in out, which the callers discard on failure. */
        if (*end || end == buf) {
            n = -1;
            break;
        }
        vec_push(out, &d);
        n++;
    }
    vec_free(&fields);
    return n;
}

/* Reads all numbers, skipping blank lines and '#' comments.  *columns gets
   the count per line if every line has the same, else 0. */
static int read_numbers(const char *path, vec *values, int *columns)
{
    unsigned char *data;
    size_t len, i;
    vec lines;
    int status = 0;
    *columns = -1;
    if (load_input(path, &data, &len) != 0)
        return 2;
    vec_init(&lines, sizeof(str_span));
    str_lines((const char *)data, len, &lines);
    for (i = 0; i < lines.len; i++) {
        str_span line = str_trim(VEC_GET(str_span, &lines, i));
        int n;
        if (!line.n || line.p[0] == '#')
            continue;
        n = line_numbers(line, values);
        if (n < 0) {
            /* The index i also counts the skipped blank and comment lines, so the message gives a
               position among all entries of lines. */
            fprintf(stderr, "%s: %s:%lu: not a number\n", mica_progname, path, (unsigned long)i + 1);
            status = 1;
            break;
        }
        *columns = *columns < 0 || *columns == n ? n : 0;
    }
    /* The spans in lines point into data, so data must stay allocated until the loop is done. */
    vec_free(&lines);
    free(data);
    return status;
}

/* Returns 2 for bad usage or unreadable input and 1 for a bad number or no numbers at all. Exactly
   two numbers on every line switch to pairs; other input is summarised as one flat list. */
int cmd_stats(int argc, char **argv)
{
    vec values;
    int columns, status;
    size_t i, n;
    stats st;

    if (argc > 2)
        return usage_error("stats");
    vec_init(&values, sizeof(double));
    status = read_numbers(argc == 2 ? argv[1] : "-", &values, &columns);
    if (status) {
        vec_free(&values);
        return status;
    }
    if (!values.len) {
        fprintf(stderr, "%s: no numbers\n", mica_progname);
        vec_free(&values);
        return 1;
    }
    if (columns == 2) {
        /* Pairs: summarise the y values and fit a line through them. */
        double *xs, *ys, slope, intercept, r2;
        /* The values lie as x, y, x, y. The lines "1 2" and "3 4" give n = 2, xs = {1, 3} and ys =
           {2, 4}. */
        n = values.len / 2;
        xs = mica_xmalloc(n * sizeof *xs);
        ys = mica_xmalloc(n * sizeof *ys);
        for (i = 0; i < n; i++) {
            xs[i] = VEC_GET(double, &values, 2 * i);
            ys[i] = VEC_GET(double, &values, 2 * i + 1);
        }
        if (linear_fit(xs, ys, n, &slope, &intercept, &r2) == 0)
            printf("fit     y = %.6g x %c %.6g  (r2 %.4f)\n", slope, intercept < 0 ? '-' : '+', fabs(intercept), r2);
        else
            printf("fit     none: x is constant\n");
        /* The list is rebuilt from ys alone, so that the common code below summarises y and leaves
           x out. */
        vec_free(&values);
        vec_init(&values, sizeof(double));
        for (i = 0; i < n; i++)
            vec_push(&values, &ys[i]);
        free(xs);
        free(ys);
    }
    stats_init(&st);
    for (i = 0; i < values.len; i++)
        stats_add(&st, VEC_GET(double, &values, i));
    printf("count   %ld\n", st.count);
    printf("mean    %.6g\n", st.mean);
    printf("stddev  %.6g\n", stats_stddev(&st));
    printf("min     %.6g\n", st.min);
    /* The median needs the full list, while the other figures come from the running totals in st. */
    printf("median  %.6g\n", num_median((double *)values.data, values.len));
    printf("max     %.6g\n", st.max);
    vec_free(&values);
    return 0;
}

/* Input: the size n, then n rows of n coefficients and the right-hand side. */
int cmd_solve(int argc, char **argv)
{
    vec values;
    int columns, status, n, i, j;
    matrix *m;
    double *b, *x, det;

    if (argc > 2)
        return usage_error("solve");
    vec_init(&values, sizeof(double));
    status = read_numbers(argc == 2 ? argv[1] : "-", &values, &columns);
    if (status) {
        vec_free(&values);
        return status;
    }
    /* Only the total count is checked, not the line breaks, so a row may span several lines. For n
       = 2 it must be 1 + 2 * 3 = 7 numbers. The limit of 500 also bounds the allocations below. */
    n = values.len ? (int)VEC_GET(double, &values, 0) : 0;
    if (n < 1 || n > 500 || values.len != 1 + (size_t)n * (size_t)(n + 1)) {
        fprintf(stderr, "%s: expected a size n and n rows of n+1 numbers\n", mica_progname);
        vec_free(&values);
        return 1;
    }
    m = mat_new(n, n);
    b = mica_xmalloc((size_t)n * sizeof *b);
    x = mica_xmalloc((size_t)n * sizeof *x);
    /* Row i starts at index 1 + i * (n + 1), after the size. For n = 2, row 1 has its coefficients
       at 4 and 5 and its right-hand side at 6. */
    for (i = 0; i < n; i++) {
        for (j = 0; j < n; j++)
            MAT(m, i, j) = VEC_GET(double, &values, 1 + (size_t)i * (size_t)(n + 1) + (size_t)j);
        b[i] = VEC_GET(double, &values, 1 + (size_t)i * (size_t)(n + 1) + (size_t)n);
    }
    det = mat_det(m);
    if (mat_solve(m, b, x) != 0) {
        printf("singular system\n");
        status = 1;
    } else {
        /* Print -0 as 0: its sign depends on the order of operations. */
        printf("det %.6g\n", det == 0.0 ? 0.0 : det);
        /* Solutions closer to zero than 5e-13 print as 0, which hides rounding residue such as
           -1e-17 and also a true value that small. */
        for (i = 0; i < n; i++)
            printf("x%d = %.6g\n", i + 1, fabs(x[i]) < 5e-13 ? 0.0 : x[i]);
    }
    free(b);
    free(x);
    mat_free(m);
    vec_free(&values);
    return status;
}
