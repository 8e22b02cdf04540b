// Feeds arbitrary bytes to the archive splitter. Members are really
// extracted, into a private directory that is emptied after every input and
// removed at exit; the recorded options are read but not interpreted, since
// an option may legitimately end the run.
#include <cstdint>
#include <cstdio>

#include "builtin/archive.h"
#include "driver/list.h"
#include "driver/main.h"
#include "files/filename.h"
#include "fuzz_support.h"
#include "settings/flags.h"

namespace {

bool set_up() {
    fuzz::set_up();
    // Temporary and kept members alike land in the scratch directory.
    tempdir = fuzz::scratch;
    workdir = fuzz::scratch;
    final_name = nullptr;
    dry_run = 0;
    verbose = 0;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool ready = set_up();
    (void)ready;
    if (size == 0) return 0;  // fmemopen refuses an empty buffer
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in) return 0;
    int type = size % 2 ? NUV_ARCHIVE : BINARY_OBJ;
    filename* members = nullptr;
    list* options = nullptr;
    read_archive("fuzz.ta", type, in, &members, &options);
    std::fclose(in);
    free_list(options);
    fuzz::empty_scratch();
    return 0;
}
