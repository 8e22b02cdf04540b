/* A library function, for the shared objects of the tests. */
int twice(int x) { return 2 * x; }
