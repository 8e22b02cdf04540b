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
    std::string out;
    for (const char* p = s; *p;) {
        if (p[0] == '%' && p[1] == 's') {
            out.append(wycdir, wycdirlen);
            p += 2;
        } else {
            out += *p++;
        }
    }
    return string_copy(out.c_str());
}
