/* The baseline for the driver's per-command overhead: runs, one after the
 * other and waiting for each, exactly the commands of a file of command
 * lines as the driver's dry run prints them (words separated by blanks), and
 * nothing else. The driver's own housekeeping lines are done in place, as
 * the driver does them: builtin/mkdir makes the directory, builtin/remove
 * removes the tree.
 * usage: spawn COMMAND-FILE */
#define _GNU_SOURCE
#include <ftw.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static int remove_one(const char *path, const struct stat *st, int type, struct FTW *ftw)
{
    (void)st; (void)type; (void)ftw;
    return remove(path);
}

int main(int argc, char **argv)
{
    if (argc != 2) { fprintf(stderr, "usage: spawn COMMAND-FILE\n"); return 2; }
    FILE *f = fopen(argv[1], "r");
    if (!f) { perror(argv[1]); return 2; }
    char *line = NULL;
    size_t n = 0;
    ssize_t len;
    char **words = NULL;
    size_t cap = 0;
    while ((len = getline(&line, &n, f)) >= 0) {
        size_t count = 0;
        for (char *w = strtok(line, " \n"); w; w = strtok(NULL, " \n")) {
            if (count + 2 > cap) {
                cap = cap ? 2 * cap : 64;
                words = realloc(words, cap * sizeof *words);
                if (!words) { perror("spawn"); return 2; }
            }
            words[count++] = w;
        }
        if (count == 0) continue;
        words[count] = NULL;
        if (strcmp(words[0], "builtin/mkdir") == 0 && count == 2) {
            if (mkdir(words[1], 0700) != 0) { perror(words[1]); return 1; }
        } else if (strcmp(words[0], "builtin/remove") == 0 && count == 2) {
            nftw(words[1], remove_one, 16, FTW_DEPTH | FTW_PHYS);
        } else {
            pid_t pid;
            int status;
            if (posix_spawn(&pid, words[0], NULL, NULL, words, environ) != 0 ||
                waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status))
                return 1;
        }
    }
    return 0;
}
