/* The commands for languages: scripts, stack machine programs and JSON. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "app.h"
#include "mica/json.h"
#include "mica/lang.h"
#include "mica/vm.h"

/* Runs or lists scripts and stack machine programs, and reformats JSON. Each command takes its
   options with getopt, loads the source whole, hands it to a parser, assembler or interpreter and
   frees it again. Errors in the loaded text or in running it go to standard error with the file's
   name and give status 1; an unreadable file gives 2 for scripts and machine programs, and
   whatever load_operand returns for JSON. */
int cmd_run(int argc, char **argv)
{
    unsigned char *src;
    size_t len;
    int c, tree = 0, status = 0;

    while ((c = getopt(argc, argv, "t")) != -1) {
        if (c != 't')
            return usage_error("run");
        tree = 1;
    }
    if (optind != argc - 1)
        return usage_error("run");
    if (load_input(argv[optind], &src, &len) != 0)
        return 2;
    /* With -t the script is parsed and its tree printed, but it isn't run. The program is freed
       only after a successful parse. */
    if (tree) {
        program prog;
        parse_error err;
        if (parse_program((const char *)src, len, &prog, &err) != 0) {
            fprintf(stderr, "%s: %s: line %d: %s\n", mica_progname, argv[optind], err.line, err.message);
            status = 1;
        } else {
            strbuf sb;
            sb_init(&sb);
            node_dump(prog.body, &sb);
            sb_putc(&sb, '\n');
            write_out(&sb);
            sb_free(&sb);
            program_free(&prog);
        }
    } else {
        interp *in = interp_new();
        if (interp_run(in, (const char *)src, len) != 0) {
            /* Flushing first puts what the script has printed ahead of the error message when both
               streams go to the same place. */
            fflush(stdout);
            fprintf(stderr, "%s: %s: %s\n", mica_progname, argv[optind], interp_error(in));
            status = 1;
        }
        interp_free(in);
    }
    free(src);
    return status;
}

int cmd_vm(int argc, char **argv)
{
    unsigned char *src;
    size_t len;
    int c, listing = 0, status = 0;
    long steps = 0;
    vm_program prog;
    char err[128];

    while ((c = getopt(argc, argv, "ds:")) != -1) {
        switch (c) {
        case 'd':
            listing = 1;
            break;
        case 's':
            /* The lower bound of 1 keeps 0 free to mean that no limit was given. The upper one
               fits a long of 32 bits, whose maximum is 2147483647. */
            if (parse_count(optarg, "step limit", 1, 2000000000L, &steps) != 0)
                return 2;
            break;
        default:
            return usage_error("vm");
        }
    }
    if (optind != argc - 1)
        return usage_error("vm");
    if (load_input(argv[optind], &src, &len) != 0)
        return 2;
    if (vm_assemble((const char *)src, len, &prog, err, sizeof err) != 0) {
        fprintf(stderr, "%s: %s: %s\n", mica_progname, argv[optind], err);
        free(src);
        return 1;
    }
    /* The assembled program is still used below, so it must not point into the source text. */
    free(src);
    {
        strbuf out;
        vm_result res;
        sb_init(&out);
        /* Listing replaces running, so res is set and read only in the other branch. */
        if (listing) {
            vm_disassemble(&prog, &out);
            write_out(&out);
        } else {
            vm_status st = vm_run(&prog, &out, (unsigned long long)steps, &res);
            /* What the program printed before a trap is still its output. */
            write_out(&out);
            if (st != VM_OK) {
                fflush(stdout);
                fprintf(stderr, "%s: %s: %s at instruction %lu\n", mica_progname, argv[optind],
                        vm_status_text(st), (unsigned long)res.pc);
                status = 1;
            }
        }
        sb_free(&out);
    }
    vm_program_free(&prog);
    return status;
}

int cmd_json(int argc, char **argv)
{
    unsigned char *text;
    size_t len;
    int c, flags = JSON_PRETTY, status = 0;
    const char *path;
    json_error err;
    json_value *v;

    while ((c = getopt(argc, argv, "cs")) != -1) {
        switch (c) {
        case 'c':
            /* The flags are separate bits, so -c and -s can be combined in either order. */
            flags &= ~JSON_PRETTY;
            break;
        case 's':
            flags |= JSON_SORT_KEYS;
            break;
        default:
            return usage_error("json");
        }
    }
    if ((status = load_operand("json", argc, argv, &path, &text, &len)) != 0)
        return status;
    v = json_parse((const char *)text, len, &err);
    if (!v) {
        fprintf(stderr, "%s: %s:%d:%d: %s\n", mica_progname, path, err.line, err.column, err.message);
        status = 1;
    } else {
        strbuf out;
        sb_init(&out);
        json_write(v, flags, &out);
        sb_putc(&out, '\n');
        write_out(&out);
        sb_free(&out);
        json_free(v);
    }
    free(text);
    return status;
}
