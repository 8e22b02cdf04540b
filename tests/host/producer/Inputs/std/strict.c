/*
 * Compiles only where __STRICT_ANSI__ is undefined; GCC and Clang define it for -std=c99 and its
 * like, not for the gnu dialects.
 */
#ifdef __STRICT_ANSI__
#error strict
#endif
int main(void) { return 0; }
