// STUB: to be replaced.
#include "settings/dump.h"
int list_no = 0;
void dump_status() {}
