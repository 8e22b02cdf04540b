/* Small functions for comparing generated code: an addition, a load through a pointer, and a local
   that has to live in memory because use receives its address and may change it. */
void use(int *);

int add(int a, int b) { return a + b; }
int load(int *p) { return *p; }
int local(void) {
    int x = 0;
    use(&x);
    return x;
}
