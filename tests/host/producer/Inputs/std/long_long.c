/* Uses long long, which entered the standard with C99. */
long long big = 1;
int main(void) { return 0; }
