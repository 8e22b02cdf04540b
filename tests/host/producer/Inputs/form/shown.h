/*
 * Brings in inner.h ahead of its own static function, so shown.c gets both through a single
 * include.
 */
#include "inner.h"
static int unused_fn(void) { return 1; }
