/* A unit of data alone: no function says what processor it is for. */
const int primes[] = {2, 3, 5, 7, 11, 13};
const char *const greeting = "tables";
