/* Uses _Static_assert, a C11 keyword, with a condition that holds, so only the dialect can make it
   fail. */
_Static_assert(1, "c11");
int main(void) { return 0; }
