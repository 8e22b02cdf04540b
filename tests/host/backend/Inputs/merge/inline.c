/* A C99 inline definition: a body this unit may call, and no definition
   of the external f, which no unit of the program defines. */
inline int f(void) { return 7; }

int g(void);

int main(void) { return f() + g(); }
