// The small text files of the tree, read whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/lines.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadFile, AppendsTheWholeFileOrSaysWhyNot) {
    fs::path root = fs::temp_directory_path() / ("read_file_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "dir");
    // More than one read's worth, with a NUL and no newline at the end.
    std::string large(40000, 'x');
    large[20000] = '\0';
    large[39999] = 'z';
    std::ofstream(root / "large", std::ios::binary) << large;
    std::ofstream(root / "empty").flush();

    struct {
        const char* name;
        bool ok;
        std::string text;  // after "before"
        int error;         // errno when it fails
    } const cases[] = {
        {"large", true, large, 0},
        {"empty", true, "", 0},
        {"missing", false, "", ENOENT},
        // Opened, but the read fails.
        {"dir", false, "", EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = "before";
        errno = 0;
        EXPECT_EQ(host::read_file((root / c.name).string(), text), c.ok);
        EXPECT_EQ(text, "before" + c.text);
        if (!c.ok) {
            EXPECT_EQ(errno, c.error);
        }
    }
    fs::remove_all(root);
}

}  // namespace
