__attribute__((weak)) int hook(void) { return 3; }

/* A second strong definition: no merge may take both. */
int twice(int x) { return x + x; }
