/* A shared library's function, hidden by nothing. */
int probe_lib_answer(void) { return 7; }
