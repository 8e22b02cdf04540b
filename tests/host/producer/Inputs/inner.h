/* Is included by outer.h, which nested.c includes, so a message about this line has a chain of two
   includes to tell. */
int inner = ;
