/* Is reached from shown.c through shown.h, which names it without its directory, so the include
   search path has to lead here. */
int in_header = "x";
