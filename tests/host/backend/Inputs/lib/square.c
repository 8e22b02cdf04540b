/* Returns x times x, which must fit in an int. */
int square(int x) { return x * x; }
