/* Doubles x through two GNU extensions; the statement expression yields its last expression, y *
   2. */
int twice(int x) {
    __typeof__(x) y = x;
    return ({ y * 2; });
}
