/* Reads the command-line token FOO through the constant that stands for it
   in a capsule, by its symbol; and another unit does the same. */
#include <stdio.h>

extern const int foo __asm__("nuv.token.FOO");
int twice_foo(void);

int main(void)
{
    printf("FOO=%d twice=%d\n", foo, twice_foo());
    return 0;
}
