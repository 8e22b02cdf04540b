/* Sets the string that which.c prints if this directory comes before the other one in the include
   search. */
#define WHICH "first"
