// The installation's base directory, substituted for every "%s" of the
// compiled-in defaults and of every environment line.
#include "settings/wycdir.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/list.h"
#include "driver/utility.h"
#include "settings/flags.h"

const char* wycdir = ".";
std::size_t wycdirlen = 1;

void wycdir_defs() {
    const char* dir = std::getenv("WYCDIR");
    wycdir = dir ? dir : ".";
    wycdirlen = std::strlen(wycdir);
    list* const defs[] = {exec_produce,         exec_preproc,      exec_nuv_link,      exec_translate,
                          exec_pretty,          exec_spec_link,    exec_zel,           std_prod_incldirs,
                          std_prod_startdirs,   std_prod_startup,  std_prod_portfile,  std_nuv_link_libdirs,
                          std_link_crt0,        std_link_crtn,     opt_zel};
    for (list* l : defs)
        for (list* p = l; p; p = p->next) p->item = wycdir_override(p->item);
    environ_dir = wycdir_override(environ_dir);
}

char* wycdir_override(const char* s) {
    const char* mark = std::strstr(s, "%s");
    if (!mark) return string_copy(s);
    std::string out;
    for (; mark; mark = std::strstr(s, "%s")) {
        out.append(s, static_cast<std::size_t>(mark - s));
        out.append(wycdir, wycdirlen);
        s = mark + 2;
    }
    out += s;
    return string_copy(out.c_str());
}
