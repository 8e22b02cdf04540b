/* A weak reference to f: null, since nothing defines it. */
__attribute__((weak)) int f(void);

int g(void) { return f ? 1 : 0; }
