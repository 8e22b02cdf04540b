/* Uses typeof, a GNU extension that C23 made standard, to give b the type int; the exit status is
   1. */
int main(void) {
  int a = 1;
  typeof(a) b = a;
  return b;
}
