// The status dump: the current settings as a C header of initial values.
#pragma once

void dump_status();
