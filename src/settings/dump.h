// The status dump: the current settings as a C header of initial values.
#pragma once

struct list;

extern int list_no;

void dump_status();
