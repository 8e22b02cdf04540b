/* Calls back into the program that loads it; with exported.c's 7, call_program returns 42. */
int from_program(void);

int call_program(void) { return from_program() * 6; }
