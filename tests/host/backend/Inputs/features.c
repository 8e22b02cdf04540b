/* A little of everything that the back end decides outside the IR: start-up
   and shut-down functions, thread-local and external data, weak and aliased
   definitions, inline assembly, jump tables, wide and long types, atomics,
   variable-length arrays and calls through the PLT. */
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>

extern int external_counter;
_Thread_local int per_thread = 3;
static atomic_int events;
int tentative;
const char greeting[] = "hello from the features file";

__attribute__((weak)) int weak_hook(int x) { return x + 1; }
int aliased(int x) { return x * 5; }
int alias_of(int) __attribute__((alias("aliased")));

__attribute__((constructor)) static void at_start(void) { atomic_fetch_add(&events, 1); }
__attribute__((destructor)) static void at_end(void) { atomic_fetch_add(&events, 2); }

int sum_args(int n, ...)
{
    va_list ap;
    int s = 0;
    va_start(ap, n);
    while (n-- > 0)
        s += va_arg(ap, int);
    va_end(ap);
    return s;
}

const char *classify(int c)
{
    switch (c) {
    case 0: return "zero";
    case 1: return "one";
    case 2: return "two";
    case 3: return "three";
    case 4: return "four";
    case 5: return "five";
    case 6: return "six";
    case 7: return "seven";
    default: return "many";
    }
}

unsigned __int128 wide_product(unsigned long a, unsigned long b) { return (unsigned __int128)a * b; }
long double precise(long double x) { return x * x / 3.0L; }

int rotate(int x)
{
    int r;
    __asm__("roll $3, %0" : "=r"(r) : "0"(x));
    return r;
}

int vla_sum(int n)
{
    int a[n], i, s = 0;
    for (i = 0; i < n; i++)
        a[i] = i * i;
    for (i = 0; i < n; i++)
        s += a[i];
    return s;
}

int use_external(void) { return external_counter + per_thread + tentative; }

size_t copy_greeting(char *out, size_t n)
{
    size_t len = strlen(greeting);
    if (len >= n)
        len = n - 1;
    memcpy(out, greeting, len);
    out[len] = 0;
    return len;
}

int report(void)
{
    return printf("%s %d %s %d\n", greeting, weak_hook(1), classify(sum_args(3, 1, 2, 3)), atomic_load(&events));
}
