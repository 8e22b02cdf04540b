#include <stdlib.h>

int main(int argc, char** argv) {
    (void)argv;
    int* p = malloc(4 * sizeof *p);
    p[4 + argc - 1] = 1;  /* one past the end */
    free(p);
    return 0;
}
