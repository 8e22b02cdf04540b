/* Leans on the rules of C89: main without a type returns int, and the call of helper before its
   declaration implies a function returning int. */
main() {
    return helper();
}
int helper(void) { return 0; }
