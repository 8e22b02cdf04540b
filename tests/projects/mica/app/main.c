/* mica: a tool box of small data utilities built on libmica. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app.h"
#include "mica/text.h"

/* Declared ahead because the table names both functions, while cmd_help in turn reads the table. */
static int cmd_version(int argc, char **argv);
static int cmd_help(int argc, char **argv);

/* The one list behind dispatch, usage messages and help. A name must be unique, as the search
   stops at the first hit, and args is printed as it stands after the name. */
static const struct command {
    const char *name;
    command_fn run;
    const char *args;
    const char *help;
} commands[] = {
    {.name = "run", .run = cmd_run, .args = "[-t] FILE", .help = "run a script (-t: print its tree)"},
    {.name = "vm", .run = cmd_vm, .args = "[-d] [-s STEPS] FILE", .help = "assemble and run a stack machine program"},
    {.name = "json", .run = cmd_json, .args = "[-c] [-s] [FILE]", .help = "check and reformat JSON"},
    {.name = "hash", .run = cmd_hash, .args = "FILE...", .help = "print CRC-32 and SHA-256 of files"},
    {.name = "pack", .run = cmd_pack, .args = "[-l LEVEL] IN OUT", .help = "compress a file"},
    {.name = "unpack", .run = cmd_unpack, .args = "IN OUT", .help = "decompress a file"},
    {.name = "b64", .run = cmd_b64, .args = "[-d] [FILE]", .help = "base64 encode or decode"},
    {.name = "grep", .run = cmd_grep, .args = "[-icnov] PATTERN [FILE...]", .help = "print lines matching a pattern"},
    {.name = "sort", .run = cmd_sort, .args = "[-fnru] [FILE]", .help = "sort lines"},
    {.name = "fmt", .run = cmd_fmt, .args = "[-j] [-w WIDTH] [-i INDENT] [FILE]", .help = "fill paragraphs"},
    {.name = "wc", .run = cmd_wc, .args = "[FILE...]", .help = "count lines, words, bytes and characters"},
    {.name = "freq", .run = cmd_freq, .args = "[-n COUNT] [FILE]", .help = "list the most frequent words"},
    {.name = "stats", .run = cmd_stats, .args = "[FILE]", .help = "summarise numbers, and fit a line to pairs"},
    {.name = "solve", .run = cmd_solve, .args = "[FILE]", .help = "solve a system of linear equations"},
    {.name = "bench", .run = cmd_bench, .args = "[-n ROUNDS] [-v]", .help = "run the benchmark"},
    {.name = "version", .run = cmd_version, .args = "", .help = "print the version and build features"},
    {.name = "help", .run = cmd_help, .args = "", .help = "list the commands"},
};

static const struct command *find_command(const char *name)
{
    size_t i;
    for (i = 0; i < MICA_ARRAY_LEN(commands); i++) {
        if (strcmp(commands[i].name, name) == 0)
            return &commands[i];
    }
    return NULL;
}

/* Returns 2 so that a command can report and leave in one statement. A name that is not in the
   table gets the general usage line. */
int usage_error(const char *command)
{
    const struct command *c = find_command(command);
    if (c)
        fprintf(stderr, "usage: %s %s %s\n", mica_progname, c->name, c->args);
    else
        fprintf(stderr, "usage: %s COMMAND [ARGS]; try '%s help'\n", mica_progname, mica_progname);
    return 2;
}

/* Reports a failure itself, using the errno left by mica_read_file, so callers only choose their
   exit status. On success the caller owns data and frees it. */
int load_input(const char *path, unsigned char **data, size_t *len)
{
    if (mica_read_file(path, data, len) != 0) {
        fprintf(stderr, "%s: %s: %s\n", mica_progname, path, strerror(errno));
        return -1;
    }
    return 0;
}

/* For commands with at most one file. Call it only after the getopt loop, as it relies on optind.
   The result is an exit status, 0 or 2, and the message has already been printed. */
int load_operand(const char *command, int argc, char **argv, const char **path, unsigned char **data, size_t *len)
{
    *path = "-";
    /* For "sort -n a" argc is 3 and optind 2, so "a" is the operand. "sort a b" has optind 1,
       below 2, and is refused. With no operand optind equals argc and "-" stays. */
    if (optind < argc - 1)
        return usage_error(command);
    if (optind == argc - 1)
        *path = argv[optind];
    return load_input(*path, data, len) != 0 ? 2 : 0;
}

/* Writes by length, so NUL bytes in the data come through. The result of fwrite is not looked at
   here; main tests the stream's error flag at the end. */
void write_out(const strbuf *sb)
{
    fwrite(sb_str(sb), 1, sb->len, stdout);
}

/* Both limits are inclusive. On failure *out keeps its old value, and the message is already
   printed. */
int parse_count(const char *arg, const char *what, long lo, long hi, long *out)
{
    long v;
    /* v is compared only once str_to_long has succeeded and set it. */
    if (str_to_long(arg, &v) != 0 || v < lo || v > hi) {
        fprintf(stderr, "%s: bad %s '%s' (%ld to %ld)\n", mica_progname, what, arg, lo, hi);
        return -1;
    }
    *out = v;
    return 0;
}

static int cmd_version(int argc, char **argv)
{
    (void)argv;
    /* argc counts the command's own name, so 1 means no arguments. */
    if (argc != 1)
        return usage_error("version");
    printf("mica %s\n", MICA_VERSION_STRING);
    printf("features:");
#if MICA_VM_CHECKED
    printf(" vm-checked");
#endif
    printf(" lz-window=%d", MICA_LZ_WINDOW_BITS);
#ifdef MICA_TRACE
    printf(" trace");
#endif
    printf("\n");
    return 0;
}

static int cmd_help(int argc, char **argv)
{
    size_t i;
    (void)argc;
    (void)argv;
    printf("usage: %s COMMAND [ARGS]\n\n", mica_progname);
    /* The widths are minimums: the 34 characters of fmt's arguments exceed 32 and push its help
       text two columns right. */
    for (i = 0; i < MICA_ARRAY_LEN(commands); i++)
        printf("  %-8s %-32s %s\n", commands[i].name, commands[i].args, commands[i].help);
    return 0;
}

/* Picks the command by the first argument and passes on the rest; the command's return value
   becomes the exit status unless writing the output failed. */
int main(int argc, char **argv)
{
    const struct command *c;
    int status;
    if (argc < 2)
        return usage_error("");
    c = find_command(argv[1]);
    if (!c) {
        fprintf(stderr, "%s: unknown command '%s'\n", mica_progname, argv[1]);
        return usage_error("");
    }
    /* Shifted by one, the command's name takes the place of argv[0], where getopt expects a
       program name, and its scan starts at the first real argument. */
    status = c->run(argc - 1, argv + 1);
    /* Output is buffered, so a full disk may show only at this flush, while ferror catches a write
       that failed earlier. Either one replaces the command's own status with 2. */
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "%s: write error: %s\n", mica_progname, strerror(errno));
        return 2;
    }
    return status;
}
