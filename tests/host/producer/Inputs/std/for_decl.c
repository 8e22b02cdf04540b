/* Declares a loop variable inside the for statement, which needs C99 or later; two rounds make the
   exit status 2. */
int main(void) {
  int x = 0;
  for (int i = 0; i < 2; i++) x++;
  return x;
}
