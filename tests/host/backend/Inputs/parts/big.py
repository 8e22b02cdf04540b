"""Writes a unit big enough that the installer generates its code in parts.

Its static functions call each other and are called through a table of
static data, they share a static counter and string constants, and one of
them is named as an external function of another unit (other.c): whatever
part each lands in, the object defines no external name but the unit's own.

    big.py [functions]
"""
import sys

N = int(sys.argv[1]) if len(sys.argv) > 1 else 500

print('#include <stdio.h>\n')
print('int other(void);\nstatic unsigned long calls;\n')
print('static int helper(int x) { return x + 1; }\n')
for i in range(N):
    print('static unsigned long step_%d(unsigned long x);' % i)
for i in range(N):
    print('''static const unsigned tab_%(i)d[8] = {%(t)s};
static unsigned long step_%(i)d(unsigned long x) {
    const char *word = "w%(i)d";
    for (int k = 0; k < %(n)d; k++) {
        switch ((x >> k) & 7) {
        case 0: x = x * 3 + tab_%(i)d[k & 7]; break;
        case 1: x ^= x >> 5; break;
        case 2: x += %(i)d; break;
        case 3: x = (x << 3) | (x >> 61); break;
        case 4: x += (unsigned long)word[x %% 2]; break;
        default: x -= (unsigned long)k; break;
        }
    }
    calls++;
    if (x %% 97 == %(m)d && x > 1000) x = step_%(next)d(x / 1000);
    return x;
}''' % {'i': i, 'n': 5 + i % 11, 'm': i % 97, 'next': (i * 7 + 1) % N,
        't': ', '.join(str((i * 31 + k * 17) % 1000) for k in range(8))})
print('static unsigned long (*const steps[%d])(unsigned long) = {%s};' % (
    N, ', '.join('step_%d' % i for i in range(N))))
print('''
int main(void) {
    unsigned long sum = 0;
    for (int i = 0; i < %d; i++) sum = sum * 31 + steps[i]((unsigned long)i * 2654435761u);
    printf("%%lu %%lu %%d %%d\\n", sum, calls, helper(2), other());
    return 0;
}''' % N)
