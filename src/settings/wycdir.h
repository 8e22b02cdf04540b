// The installation's base directory and its substitution for "%s".
#pragma once
#include <cstddef>

extern const char* wycdir;
extern std::size_t wycdirlen;

void wycdir_defs();
char* wycdir_override(const char* s);
