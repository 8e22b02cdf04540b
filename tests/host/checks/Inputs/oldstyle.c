/* Relies on rules older than C99: implicit int, an undeclared function, an integer turned pointer
   without a cast. */
count;
main() {
    int *where = 0x1000;
    return helper(where) + count;
}
