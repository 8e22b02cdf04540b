static int local(void) { return 2; }

/* Weak: other.c may define it too without a clash. */
__attribute__((weak)) int hook(void) { return local(); }

int twice(int x) { return 2 * x; }
