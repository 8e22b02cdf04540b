/* The commands for checksums, compression and base64. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "app.h"
#include "mica/codec.h"

/* Each command reads its input whole into memory, passes it to the codec and frees it before
   returning. Status 1 means that the codec refused the data, 2 that a file couldn't be read or
   written. Hashing goes on to the next file after one that can't be read and returns 2 at the end,
   while packing and unpacking share finish() for reporting and saving. */
int cmd_hash(int argc, char **argv)
{
    int i, status = 0;
    if (argc < 2)
        return usage_error("hash");
    for (i = 1; i < argc; i++) {
        unsigned char *data;
        size_t len;
        char hex[65];
        if (load_input(argv[i], &data, &len) != 0) {
            status = 2;
            continue;
        }
        sha256_hex(data, len, hex);
        mica_printf("%08x  %s  %s\n", (unsigned)crc32_update(0, data, len), hex, argv[i]);
        free(data);
    }
    return status;
}

/* Reports a failure of the codec on in_path, or saves its result. */
static int finish(int err, const char *in_path, const char *out_path, const strbuf *result)
{
    /* A codec error returns before the output file is touched, so a file already there keeps its
       contents. */
    if (err) {
        fprintf(stderr, "%s: %s: %s\n", mica_progname, in_path, mica_pack_error(err));
        return 1;
    }
    if (mica_write_file(out_path, sb_str(result), result->len) != 0) {
        fprintf(stderr, "%s: %s: %s\n", mica_progname, out_path, strerror(errno));
        return 2;
    }
    return 0;
}

int cmd_pack(int argc, char **argv)
{
    unsigned char *data;
    size_t len;
    long level = 6;
    int c, status;
    strbuf out;

    while ((c = getopt(argc, argv, "l:")) != -1) {
        /* The test for the letter comes first because optarg belongs to -l alone. */
        if (c != 'l' || parse_count(optarg, "level", 0, 9, &level) != 0)
            return usage_error("pack");
    }
    if (optind != argc - 2)
        return usage_error("pack");
    if (load_input(argv[optind], &data, &len) != 0)
        return 2;
    sb_init(&out);
    /* The packing runs while the arguments are evaluated, so out is filled before finish() starts
       and reads it through the pointer. */
    status = finish(mica_pack(data, len, (int)level, &out), argv[optind], argv[optind + 1], &out);
    sb_free(&out);
    free(data);
    return status;
}

int cmd_unpack(int argc, char **argv)
{
    unsigned char *data;
    size_t len;
    int status;
    strbuf out;

    if (argc != 3)
        return usage_error("unpack");
    if (load_input(argv[1], &data, &len) != 0)
        return 2;
    sb_init(&out);
    status = finish(mica_unpack(data, len, &out), argv[1], argv[2], &out);
    sb_free(&out);
    free(data);
    return status;
}

int cmd_b64(int argc, char **argv)
{
    unsigned char *data;
    size_t len;
    int c, decode = 0, status = 0;
    const char *path;
    strbuf out;

    while ((c = getopt(argc, argv, "d")) != -1) {
        if (c != 'd')
            return usage_error("b64");
        decode = 1;
    }
    if ((status = load_operand("b64", argc, argv, &path, &data, &len)) != 0)
        return status;
    sb_init(&out);
    if (!decode) {
        base64_encode(data, len, &out, 1);
    } else if (base64_decode((const char *)data, len, &out) != 0) {
        fprintf(stderr, "%s: %s: not base64\n", mica_progname, path);
        status = 1;
    }
    /* Output waits until decoding has succeeded, so bad input never leaves part of a result on
       standard output. */
    if (!status)
        write_out(&out);
    sb_free(&out);
    free(data);
    return status;
}
