/* Uses the double-bracket attribute syntax, which became part of C with C23. */
[[maybe_unused]] static int x;
int main(void) { return 0; }
