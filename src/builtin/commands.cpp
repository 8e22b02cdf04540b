// The built-in file commands: copy to standard output, make a directory,
// move, remove a file or a tree, touch; and the block copies and the file
// time that the archiver uses. Every one of them changes nothing in a dry run.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "builtin/archive.h"
#include "driver/input.h"
#include "driver/utility.h"
#include "settings/flags.h"

namespace {

constexpr std::size_t block_size = 5000;

struct file_closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct dir_closer {
    void operator()(DIR* d) const { closedir(d); }
};

// Opens a directory for the walk without following a link put in its place.
DIR* open_directory(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* d = fdopendir(fd);
    if (!d) close(fd);
    return d;
}

int remove_tree(const std::string& path);

// Removes every entry of the open directory path, depth first; true when
// all of them went.
bool remove_entries(DIR* d, const std::string& path) {
    bool ok = true;
    std::string entry = path;
    entry += '/';
    const std::size_t prefix = entry.size();
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        entry.resize(prefix);
        entry += e->d_name;
        if (remove_tree(entry) != 0) ok = false;
    }
    return ok;
}

int remove_tree(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return 0;
        error(SERIOUS, "Can't remove %s", path.c_str());
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (unlink(path.c_str()) == 0) return 0;
        error(SERIOUS, "Can't remove %s", path.c_str());
        return 1;
    }
    std::unique_ptr<DIR, dir_closer> dir(open_directory(path.c_str()));
    if (!dir) {
        error(SERIOUS, "Can't remove %s", path.c_str());
        return 1;
    }
    bool entries_gone = remove_entries(dir.get(), path);
    dir.reset();
    if (rmdir(path.c_str()) != 0 || !entries_gone) {
        error(SERIOUS, "Can't remove %s", path.c_str());
        return 1;
    }
    return 0;
}

// The copy half of a move across file systems; the source stays on failure.
int copy_file(const char* from, const char* to) {
    std::FILE* out = std::fopen(to, "wbe");  // e: close-on-exec
    if (!out) {
        error(SERIOUS, "Can't open copy destination file, %s", to);
        return 1;
    }
    int r = write_file(from, "rb", out);
    // A failed close loses the data as surely as a failed write: the source
    // must then survive.
    if (std::fclose(out) != 0 && r == 0) {
        error(SERIOUS, "Writing error when copying %s", from);
        r = 1;
    }
    return r;
}

std::unordered_set<std::string> made_paths;

}  // namespace

void note_made(const char* path) { made_paths.insert(path); }

int cat_file(const char* path) {
    int r = write_file(path, "r", stdout);
    if (std::fflush(stdout) != 0 && r == 0) {
        error(SERIOUS, "Writing error when copying %s", path);
        r = 1;
    }
    // Said here: not a second time as a lost standard output.
    if (r != 0) std::clearerr(stdout);
    return r;
}

// Mode 0700: the run's temporary directory is private, and mkdir failing on
// an existing name is what makes it the run's own.
int make_dir(const char* path) {
    if (dry_run) return 0;
    if (mkdir(path, 0700) != 0) return -1;
    note_made(path);
    return 0;
}

int move_file(const char* from, const char* to) {
    if (dry_run || std::strcmp(from, to) == 0) return 0;
    if (std::rename(from, to) == 0) return 0;
    if (errno != EXDEV) {
        error(SERIOUS, "Can't rename %s to %s", from, to);
        return 1;
    }
    if (int r = copy_file(from, to); r != 0) return r;
    if (std::remove(from) != 0) {
        error(SERIOUS, "Can't remove move source file, %s", from);
        return 1;
    }
    return 0;
}

int remove_file(const char* path) {
    if (dry_run && !made_paths.contains(path)) return 0;
    return remove_tree(path);
}

int touch_file(const char* path, const char* mode) {
    if (dry_run) return 0;
    std::FILE* f = std::fopen(path, "we");
    if (!f) {
        error(SERIOUS, "Can't touch file, %s", path);
        return 1;
    }
    bool zero = mode && std::strcmp(mode, "-k") == 0;
    bool written = zero ? std::fputc('\0', f) != EOF : std::fputs("EMPTY\n", f) != EOF;
    if (std::fclose(f) != 0 || !written) {
        error(SERIOUS, "Can't touch file, %s", path);
        return 1;
    }
    return 0;
}

int read_file(const char* to, const char* mode, long count, std::FILE* in) {
    if (dry_run) {
        if (std::fseek(in, count, SEEK_CUR) == 0) return 0;
        error(SERIOUS, "Error when stepping over %s", to);
        return 1;
    }
    std::unique_ptr<std::FILE, file_closer> out(std::fopen(to, (std::string(mode) + "e").c_str()));
    if (!out) {
        error(SERIOUS, "Can't open copy destination file, %s", to);
        return 1;
    }
    std::array<char, block_size> block;
    while (count > 0) {
        std::size_t want = count < static_cast<long>(block_size) ? static_cast<std::size_t>(count) : block_size;
        if (std::fread(block.data(), 1, want, in) != want) {
            error(SERIOUS, "Reading error when creating %s", to);
            return 1;
        }
        if (std::fwrite(block.data(), 1, want, out.get()) != want) {
            error(SERIOUS, "Writing error when creating %s", to);
            return 1;
        }
        count -= static_cast<long>(want);
    }
    if (std::fclose(out.release()) != 0) {
        error(SERIOUS, "Writing error when creating %s", to);
        return 1;
    }
    return 0;
}

int write_file(const char* from, const char* mode, std::FILE* out) {
    if (dry_run) return 0;
    (void)mode;  // every source is read as it is
    std::unique_ptr<std::FILE, file_closer> in(open_input(from));
    if (!in) {
        error(SERIOUS, "Can't open copy source file, %s", from);
        return 1;
    }
    std::array<char, block_size> block;
    while (std::size_t got = std::fread(block.data(), 1, block.size(), in.get())) {
        if (std::fwrite(block.data(), 1, got, out) != got) {
            error(SERIOUS, "Writing error when copying %s", from);
            return 1;
        }
    }
    // A read that fails must not pass for the end of the file: a move would
    // then remove a source it had not copied.
    if (std::ferror(in.get())) {
        error(SERIOUS, "Reading error when copying %s", from);
        return 1;
    }
    return 0;
}

std::time_t file_time(const char* path) {
    if (dry_run) return 0;
    struct stat st;
    if (stat(path, &st) != 0) {
        error(SERIOUS, "Can't access file %s", path);
        return 0;
    }
    return st.st_mtime;
}
