/* Uses asm as a keyword, which GNU dialects accept and strict modes such as -std=c99 do not. */
int main(void) {
  asm("nop");
  return 0;
}
