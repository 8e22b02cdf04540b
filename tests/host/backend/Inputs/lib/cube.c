/* In the same library as square, and needed by no program here. */
int cube(int x) { return x * x * x; }
