/* Adds two names that it does not declare, so LIMIT and later_value have to be visible first; with
   10 and 5 the sum is 15. */
int late(void) { return LIMIT + later_value; }
