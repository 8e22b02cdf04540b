// The program entry; the run itself lives in main.cpp. The installed driver
// is built from this file too, with WYC_INSTALLED_ENV naming the environment
// it reads first when WYCDIR is unset (see settings/wycdir.h).
#include "settings/wycdir.h"

int wyc_main(int argc, char** argv, char** envp);

int main(int argc, char** argv, char** envp) {
#ifdef WYC_INSTALLED_ENV
    installed_environment = WYC_INSTALLED_ENV;
#endif
    return wyc_main(argc, argv, envp);
}
