/* The first function is compiled for another processor than the rest. */
__attribute__((target("arch=skylake"))) int first(const int *a, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) s += a[i] * 3;
    return s;
}

int second(const int *a, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) if (a[i] > 2) s += a[i]; else s ^= i;
    return s;
}

int third(int x) { return x * 7 + second(&x, 1); }

__asm__(".text\nmodule_level: ret\n.p2align 5\nmodule_next: ret\n");
