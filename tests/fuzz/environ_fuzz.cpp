// Feeds arbitrary bytes to the environment-file reader as an environment:
// every setting line goes through the environment option table and its
// actions, as in a run. Settings change as they would; the ones that steer
// files are put back after every input, so that the driver writes only into
// the scratch directory and shows nothing.
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/main.h"
#include "files/filename.h"
#include "fuzz_support.h"
#include "settings/environ.h"
#include "settings/flags.h"

namespace {

void reset() {
    temporary_dir = fuzz::scratch;
    workdir = nullptr;
    dry_run = 1;
    verbose = 0;
    input_files = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = (fuzz::set_up(), std::string(fuzz::scratch) + "/fuzz.env");
    reset();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    read_env_aux(path.c_str());
    reset();
    return 0;
}
