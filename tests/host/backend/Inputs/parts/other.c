/* An external function named as a static one of big.c. */
int helper(int x) { return x * 100; }
int other(void) { return helper(3); }
