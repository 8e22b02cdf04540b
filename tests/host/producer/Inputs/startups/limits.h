/* Gives LIMIT the value that late in late.h adds to later_value, so it has to be read before that
   function. */
#define LIMIT 10
