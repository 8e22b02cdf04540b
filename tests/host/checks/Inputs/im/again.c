/* Defines counter with an initialiser, as defs.c does, so the two cannot link into one program. */
int counter = 2;
