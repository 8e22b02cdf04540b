// Traces the calls of -finstrument-functions: every function but those marked
// no_instrument_function, an inlined one too, enters and exits once a call.
#include <stdio.h>

#define NOCHK __attribute__((no_instrument_function))

void __cyg_profile_func_enter(void* fn, void* site) NOCHK;
void __cyg_profile_func_exit(void* fn, void* site) NOCHK;
static const char* name_of(void* fn) NOCHK;
static int quiet(int x) NOCHK;

static int depth, entries, exits;
static volatile int three = 3;

// Small enough to be inlined into sum at -O2.
static int square(int x) { return x * x; }

__attribute__((noinline)) int sum(int n) {
    int s = 0;
    for (int i = 0; i < n; ++i) s += square(i);
    return s;
}

static int quiet(int x) { return x + 1; }

int main(void) {
    int s = sum(three);
    printf("sum %d quiet %d\n", s, quiet(s));
    printf("%d entries, %d exits\n", entries, exits);
    return 0;
}

static const char* name_of(void* fn) {
    if (fn == (void*)main) return "main";
    if (fn == (void*)sum) return "sum";
    if (fn == (void*)square) return "square";
    return "?";
}

void __cyg_profile_func_enter(void* fn, void* site) {
    (void)site;
    printf("%*senter %s\n", 2 * depth++, "", name_of(fn));
    ++entries;
}

void __cyg_profile_func_exit(void* fn, void* site) {
    (void)site;
    printf("%*sexit %s\n", 2 * --depth, "", name_of(fn));
    ++exits;
}
