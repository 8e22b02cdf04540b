/* Two units with a static function of the same name: merged for -flto,
   each keeps its own. */
static int helper(void) { return 40; }
int left(void) { return helper(); }
