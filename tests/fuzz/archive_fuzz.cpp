// Feeds arbitrary bytes to the archive splitter. Members are really
// extracted, into a private directory that is emptied after every input and
// removed at exit; the recorded options are read but not interpreted, since
// an option may legitimately end the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include "builtin/archive.h"
#include "driver/list.h"
#include "driver/main.h"
#include "files/filename.h"
#include "settings/flags.h"

namespace {

char scratch[] = "/tmp/wyc-archive-fuzz-XXXXXX";

void empty_scratch() {
    DIR* d = opendir(scratch);
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        unlink((std::string(scratch) + "/" + e->d_name).c_str());
    }
    closedir(d);
}

void remove_scratch() {
    empty_scratch();
    rmdir(scratch);
}

bool set_up() {
    if (!mkdtemp(scratch)) std::abort();
    std::atexit(remove_scratch);
    // Temporary and kept members alike land in the scratch directory.
    tempdir = scratch;
    workdir = scratch;
    final_name = nullptr;
    dry_run = 0;
    verbose = 0;
    return true;
}

}  // namespace

// The string and record pools are never freed by design: not leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = set_up();
    (void)ready;
    if (size == 0) return 0;  // fmemopen refuses an empty buffer
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in) return 0;
    archive_type = size % 2 ? NUV_ARCHIVE : BINARY_OBJ;
    filename* members = nullptr;
    list* options = nullptr;
    read_archive("fuzz.ta", in, &members, &options);
    std::fclose(in);
    free_list(options);
    empty_scratch();
    return 0;
}
