/* Sets the string that which.c prints if this directory is searched before the one whose header
   says "first". */
#define WHICH "second"
