// Opening files for reading so that an interrupt always ends the run.
//
// A FIFO opened for reading blocks until a writer comes, and a read of one
// blocks until data comes; a signal arriving just before such a call would
// be missed. So the file is opened without blocking, and a file that can
// block is read through a stream whose reads first wait for data with
// ppoll, which opens the signals and waits in one step.
#include "driver/input.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "driver/main.h"

namespace {

int fd_of(void* cookie) { return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)); }

// Until the file is readable (or its writer has gone), or a signal came.
void wait_readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    hold_signals();
    while (!caught_signal && ppoll(&p, 1, nullptr, &wait_mask) < 0 && errno == EINTR) {
    }
    release_signals();
    poll_signals();
}

ssize_t read_waiting(void* cookie, char* buf, std::size_t size) {
    int fd = fd_of(cookie);
    for (;;) {
        wait_readable(fd);
        ssize_t n = read(fd, buf, size);
        if (n >= 0 || (errno != EAGAIN && errno != EINTR)) return n;
    }
}

int seek(void* cookie, off64_t* offset, int whence) {
    off64_t at = lseek64(fd_of(cookie), *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int close_fd(void* cookie) { return close(fd_of(cookie)); }

}  // namespace

std::FILE* open_input(const char* path, struct stat* st) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat own;
    if (!st) st = &own;
    if (fstat(fd, st) != 0) {
        int e = errno;
        close(fd);
        errno = e;
        return nullptr;
    }
    // A regular file never blocks: a plain stream serves it.
    std::FILE* f = S_ISREG(st->st_mode) ? fdopen(fd, "r")
                                        : fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "r",
                                                      {read_waiting, nullptr, seek, close_fd});
    if (!f) {
        int e = errno;
        close(fd);
        errno = e;
    }
    return f;
}
