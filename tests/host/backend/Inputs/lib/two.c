/* Needs the library one, which the command line names before this one. */
int one(void);
int two(void) { return one() + one(); }
