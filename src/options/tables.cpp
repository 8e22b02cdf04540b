// STUB: to be replaced.
#include "options/options.h"
const optmap main_optmap[] = {{nullptr, nullptr, nullptr}};
const optmap environ_optmap[] = {{nullptr, nullptr, nullptr}};
const optmap producer_optmap[] = {{nullptr, nullptr, nullptr}};
