// What the fuzz targets share: the driver's messages kept off the fuzzer's
// output, and a private scratch directory removed at exit.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

// The pools never free by design: not leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace fuzz {

inline char scratch[] = "/tmp/wyc-fuzz-XXXXXX";

inline void empty_scratch() {
    DIR* d = opendir(scratch);
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        unlink((std::string(scratch) + "/" + e->d_name).c_str());
    }
    closedir(d);
}

inline void remove_scratch() {
    empty_scratch();
    rmdir(scratch);
}

// The driver reports every fault it finds, one line each: millions of lines
// in a run. libFuzzer keeps the stream it started with, so pointing stderr
// and stdout elsewhere silences the driver alone; sanitizer reports go to
// the descriptor, untouched. Standard input is /dev/null, so that no input
// naming it can wait for a terminal.
inline void set_up() {
    if (!mkdtemp(scratch)) std::abort();
    std::atexit(remove_scratch);
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (!sink || !std::freopen("/dev/null", "r", stdin)) std::abort();
    stderr = sink;
    stdout = sink;
}

}  // namespace fuzz
