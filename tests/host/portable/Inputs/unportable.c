/* Each line here holds something that no capsule can carry to every target. */
void fence(void) {
    asm volatile("" ::: "memory");
}

__asm__(".globl marker\nmarker:");

unsigned long long ticks(void) {
    return __builtin_ia32_rdtsc();
}

long double half(long double x) { return x / 2; }
double scaled(double x) { return x * 2.0L; }
int size(void) { return sizeof(long double); }
double cast(double x) { return (long double)x; }
double huge(void) { return __builtin_huge_vall(); }
