/* The commands of the mica program, one function each. */
#ifndef MICA_APP_H
#define MICA_APP_H

#include "mica/common.h"

/* Each command gets its own name in argv[0] and returns the exit status. */
typedef int (*command_fn)(int argc, char **argv);

int cmd_run(int argc, char **argv);
int cmd_vm(int argc, char **argv);
int cmd_json(int argc, char **argv);
int cmd_hash(int argc, char **argv);
int cmd_pack(int argc, char **argv);
int cmd_unpack(int argc, char **argv);
int cmd_b64(int argc, char **argv);
int cmd_grep(int argc, char **argv);
int cmd_sort(int argc, char **argv);
int cmd_fmt(int argc, char **argv);
int cmd_wc(int argc, char **argv);
int cmd_freq(int argc, char **argv);
int cmd_stats(int argc, char **argv);
int cmd_solve(int argc, char **argv);
int cmd_bench(int argc, char **argv);

/* main.c */
int usage_error(const char *command);
/* Reads a whole file or standard input ("-"), or reports the failure and
   returns -1. */
int load_input(const char *path, unsigned char **data, size_t *len);
/* Loads the one optional FILE after the options (standard input without
   one) into *data and names it in *path.  Returns 0, or the command's exit
   status after a usage or read error. */
int load_operand(const char *command, int argc, char **argv, const char **path, unsigned char **data, size_t *len);
void write_out(const strbuf *sb);
int parse_count(const char *arg, const char *what, long lo, long hi, long *out);

#endif
