/* Linked whole, as the token definitions of a capsule are: spare comes too. */
int two(void) { return 5; }
int spare(void) { return 0; }
