// The installation's base directory and its substitution for "%s".
#pragma once
#include <cstddef>

extern const char* wycdir;
extern std::size_t wycdirlen;

// Set by the installed driver's entry, null in the build-tree driver: the
// environment read before the first command-line word when WYCDIR is unset,
// in which case the base directory is <executable's directory>/../lib/wyc
// rather than ".", so that an installation finds its tools wherever it is
// moved.
extern const char* installed_environment;
// The environment to read first in this run: installed_environment when the
// installed fallback gave the base directory, else null.
const char* default_environment();

void wycdir_defs();
char* wycdir_override(const char* s);
