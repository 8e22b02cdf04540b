/* A processor's own header. */
#include <immintrin.h>
int main(void) { return 0; }
