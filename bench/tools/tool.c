/* A minimal tool for the per-command benchmark: plays every role by the name
 * it is started by, and only creates (empty) the outputs its command line
 * names, as the driver's stand-in for the tests does: nuvc its second
 * positional word and its -r and -s files, xlat386 every positional word
 * after the first, the other tools the word after -o, zel_o nothing. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

static void make(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) _exit(1);
    close(fd);
}

int main(int argc, char **argv)
{
    const char *role = strrchr(argv[0], '/');
    role = role ? role + 1 : argv[0];
    int positional = 0;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (strcmp(a, "-o") == 0 && i + 1 < argc) {
            make(argv[++i]);
            continue;
        }
        if (a[0] == '-') {
            if (strcmp(role, "nuvc") == 0 && (a[1] == 'r' || a[1] == 's') && a[2]) make(a + 2);
            continue;
        }
        if ((strcmp(role, "nuvc") == 0 && positional == 1) ||
            (strcmp(role, "xlat386") == 0 && positional >= 1))
            make(a);
        positional++;
    }
    return 0;
}
