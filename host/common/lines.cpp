#include "common/lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

// The descriptor closed on every way out, with the errno of a failed read
// kept for the caller.
struct descriptor {
    int fd;
    ~descriptor() {
        int e = errno;
        ::close(fd);
        errno = e;
    }
};

}  // namespace

bool read_file(const std::string& path, std::string& text) {
    descriptor d{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (d.fd < 0) return false;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(d.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace host
