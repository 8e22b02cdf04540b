/* Runs two commands alternately, REPS times each, the order swapped every
 * round, and prints one line per run:
 *     A|B  wall-ns  peak-rss-KiB  page-faults  exit-status
 * usage: pair REPS ARGS-A... [-- ARGS-B...]
 * An argument @FILE stands for the lines of FILE, one argument each, so that
 * a hundred thousand words need not pass through this command line. The
 * commands' output goes to /dev/null. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

struct command {
    char **argv;
    int argc, cap;
};

static void push(struct command *c, char *word)
{
    if (c->argc + 2 > c->cap) {
        c->cap = c->cap ? 2 * c->cap : 64;
        c->argv = realloc(c->argv, (size_t)c->cap * sizeof *c->argv);
        if (!c->argv) { perror("pair"); exit(2); }
    }
    c->argv[c->argc++] = word;
    c->argv[c->argc] = NULL;
}

static void push_file(struct command *c, const char *path)
{
    FILE *f = fopen(path, "r");
    if (!f) { perror(path); exit(2); }
    char *line = NULL;
    size_t n = 0;
    ssize_t len;
    while ((len = getline(&line, &n, f)) >= 0) {
        if (len > 0 && line[len - 1] == '\n') line[len - 1] = 0;
        push(c, strdup(line));
    }
    free(line);
    fclose(f);
}

static void run(const char *label, struct command *c)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid;
    if (posix_spawn(&pid, c->argv[0], &fa, NULL, c->argv, environ) != 0) {
        fprintf(stderr, "pair: cannot start %s\n", c->argv[0]);
        exit(2);
    }
    int status;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) != pid) { perror("pair"); exit(2); }
    clock_gettime(CLOCK_MONOTONIC, &t1);
    posix_spawn_file_actions_destroy(&fa);
    long long ns = (t1.tv_sec - t0.tv_sec) * 1000000000LL + (t1.tv_nsec - t0.tv_nsec);
    printf("%s %lld %ld %ld %d\n", label, ns, ru.ru_maxrss, ru.ru_minflt + ru.ru_majflt,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: pair REPS ARGS-A... [-- ARGS-B...]\n");
        return 2;
    }
    /* Room for long argument lists: the kernel allows a quarter of the stack. */
    struct rlimit big = {RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_STACK, &big) != 0) {
        getrlimit(RLIMIT_STACK, &big);
        big.rlim_cur = big.rlim_max;
        setrlimit(RLIMIT_STACK, &big);
    }
    int reps = atoi(argv[1]);
    struct command a = {0}, b = {0}, *into = &a;
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--") == 0 && into == &a) { into = &b; continue; }
        if (argv[i][0] == '@') push_file(into, argv[i] + 1);
        else push(into, argv[i]);
    }
    for (int r = 0; r < reps; r++) {
        if (b.argc && r % 2) { run("B", &b); run("A", &a); }
        else { run("A", &a); if (b.argc) run("B", &b); }
        fflush(stdout);
    }
    return 0;
}
