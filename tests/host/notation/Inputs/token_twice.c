/* Binds foo to the symbol that token_main.c also reads, so both units see one value. */
extern const int foo __asm__("nuv.token.FOO");

int twice_foo(void) { return 2 * foo; }
