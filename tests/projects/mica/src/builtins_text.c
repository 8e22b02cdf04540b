/* The built-in functions for strings, patterns, hashes and encodings. */
#include <stdlib.h>
#include <string.h>

#include "mica/codec.h"
#include "mica/lang.h"
#include "mica/text.h"

#include "builtins.h"

/* Implements the string functions that mica code can call, from case mapping and substrings to
   patterns, UTF-8, hashes and base64. A function checks its argument types, hands the work to the
   text and codec helpers and wraps the result as a new value. Those that build text of unknown
   length share in->out as scratch: they clear it, fill it, make the result from it and clear it
   again. The table at the end carries names and argument counts, which interp_new turns into
   globals. */
static value case_map(interp *in, value *argv, int upper, const char *fname)
{
    value r;
    ARG_TYPE(in, argv, 0, V_STR, fname);
    /* The mapping edits bytes in place, so it works on a new string and leaves the argument, which
       other variables may hold, as it was. */
    r = v_str(in, argv[0].u.s->data, argv[0].u.s->len);
    if (upper)
        str_upper(r.u.s->data);
    else
        str_lower(r.u.s->data);
    return r;
}

static value bi_upper(interp *in, int argc, value *argv)
{
    (void)argc;
    return case_map(in, argv, 1, "upper");
}

static value bi_lower(interp *in, int argc, value *argv)
{
    (void)argc;
    return case_map(in, argv, 0, "lower");
}

/* Positions and lengths count bytes. Out-of-range values are clamped instead of failing:
   substr("hello", -3, 2) starts at 2 and gives "ll", while a start of 9 becomes 5 and gives "". */
static value bi_substr(interp *in, int argc, value *argv)
{
    long long start, n, len;
    ARG_TYPE(in, argv, 0, V_STR, "substr");
    ARG_TYPE(in, argv, 1, V_INT, "substr");
    len = (long long)argv[0].u.s->len;
    start = argv[1].u.i;
    /* A negative start counts from the end. Comparing with -len first pins a start before the
       string to 0. */
    if (start < 0)
        start = start < -len ? 0 : start + len;
    if (start > len)
        start = len;
    n = len - start;
    if (argc > 2) {
        ARG_TYPE(in, argv, 2, V_INT, "substr");
        /* The requested length can only shorten n, which already reaches the end of the string, so
           the copy stays inside it. */
        if (argv[2].u.i < n)
            n = argv[2].u.i < 0 ? 0 : argv[2].u.i;
    }
    return v_str(in, argv[0].u.s->data + start, (size_t)n);
}

/* Returns a compiled pattern that the caller must release with re_free. A bad pattern fails the
   call here, so callers need no null check. */
static regex *compile_arg(interp *in, value pattern, const char *fname)
{
    const char *err;
    regex *re;
    if (pattern.type != V_STR)
        interp_fail(in, "%s() wants a pattern string", fname);
    re = re_compile(pattern.u.s->data, 0, &err);
    if (!re)
        interp_fail(in, "%s(): bad pattern: %s", fname, err);
    return re;
}

static value bi_find(interp *in, int argc, value *argv)
{
    regex *re;
    size_t start, end;
    int found;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "find");
    re = compile_arg(in, argv[1], "find");
    found = re_search(re, argv[0].u.s->data, argv[0].u.s->len, &start, &end);
    /* The match offsets live in start and end, so the pattern can go before the result is built.
       start is read only if a match was found. */
    re_free(re);
    return v_int(found ? (long long)start : -1);
}

/* The whole match and each group as a list of strings, or nil. */
static value bi_match(interp *in, int argc, value *argv)
{
    regex *re;
    size_t start, end;
    value list;
    int g;
    (void)argc;
    /* Checked before compiling because interp_fail jumps out of this function and would skip
       re_free. */
    ARG_TYPE(in, argv, 0, V_STR, "match");
    re = compile_arg(in, argv[1], "match");
    if (!re_search(re, argv[0].u.s->data, argv[0].u.s->len, &start, &end)) {
        re_free(re);
        return v_nil();
    }
    /* Group 0 is the whole match, hence one entry more than the pattern has groups. A group
       without a match still gets a nil, so list positions equal group numbers. */
    list = v_list(in, (size_t)re_groups(re) + 1);
    for (g = 0; g <= re_groups(re); g++) {
        if (re_group(re, g, &start, &end))
            list_append(list, v_str(in, argv[0].u.s->data + start, end - start));
        else
            list_append(list, v_nil());
    }
    re_free(re);
    return list;
}

static value bi_replace(interp *in, int argc, value *argv)
{
    int i;
    value r;
    (void)argc;
    for (i = 0; i < 3; i++)
        ARG_TYPE(in, argv, i, V_STR, "replace");
    /* An empty search string is refused before the shared buffer is touched. */
    if (!argv[1].u.s->len)
        interp_fail(in, "replace() of an empty string");
    sb_clear(&in->out);
    str_replace_all(&in->out, argv[0].u.s->data, argv[1].u.s->data, argv[2].u.s->data);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_split(interp *in, int argc, value *argv)
{
    vec parts;
    value list;
    size_t i;
    ARG_TYPE(in, argv, 0, V_STR, "split");
    if (argc > 1)
        ARG_TYPE(in, argv, 1, V_STR, "split");
    /* The spans are pointer and length pairs, so the strings are made from them before the vector
       is freed. */
    vec_init(&parts, sizeof(str_span));
    if (argc > 1)
        str_split(argv[0].u.s->data, argv[0].u.s->len, argv[1].u.s->data, 0, &parts);
    else
        str_split(argv[0].u.s->data, argv[0].u.s->len, " \t\n", 1, &parts);
    list = v_list(in, parts.len);
    for (i = 0; i < parts.len; i++) {
        str_span sp = VEC_GET(str_span, &parts, i);
        list_append(list, v_str(in, sp.p, sp.n));
    }
    vec_free(&parts);
    return list;
}

static value bi_join(interp *in, int argc, value *argv)
{
    obj_list *l;
    size_t i;
    value r;
    ARG_TYPE(in, argv, 0, V_LIST, "join");
    if (argc > 1)
        ARG_TYPE(in, argv, 1, V_STR, "join");
    l = argv[0].u.list;
    sb_clear(&in->out);
    for (i = 0; i < l->n; i++) {
        /* The separator goes before each item but the first: join([1, 2, 3], "-") gives "1-2-3".
           Without one the items run together. */
        if (i && argc > 1)
            sb_append_n(&in->out, argv[1].u.s->data, argv[1].u.s->len);
        v_print(l->items[i], &in->out, 0);
    }
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_chr(interp *in, int argc, value *argv)
{
    unsigned char buf[4];
    int n = 0;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_INT, "chr");
    /* The range is checked on the full 64-bit value, since the cast would otherwise turn
       0x100000041 into 0x41. n stays 0 for a value outside it, and the test below also refuses
       whatever utf8_encode reports as 0 bytes. */
    if (argv[0].u.i >= 0 && argv[0].u.i <= 0x10FFFF)
        n = utf8_encode((uint32_t)argv[0].u.i, buf);
    if (n == 0)
        interp_fail(in, "chr() of %lld", argv[0].u.i);
    return v_str(in, (const char *)buf, (size_t)n);
}

static value bi_ord(interp *in, int argc, value *argv)
{
    size_t pos = 0;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "ord");
    if (!argv[0].u.s->len)
        interp_fail(in, "ord() of an empty string");
    return v_int(utf8_decode((const unsigned char *)argv[0].u.s->data, argv[0].u.s->len, &pos));
}

static value bi_utf8len(interp *in, int argc, value *argv)
{
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "utf8len");
    return v_int((long long)utf8_length(argv[0].u.s->data, argv[0].u.s->len, NULL));
}

static value bi_sha256(interp *in, int argc, value *argv)
{
    /* Room for 64 hex digits and the terminator. */
    char hex[65];
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "sha256");
    sha256_hex(argv[0].u.s->data, argv[0].u.s->len, hex);
    return v_str(in, hex, 64);
}

static value bi_crc32(interp *in, int argc, value *argv)
{
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "crc32");
    return v_int(crc32_update(0, argv[0].u.s->data, argv[0].u.s->len));
}

static value bi_b64(interp *in, int argc, value *argv)
{
    value r;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "b64");
    sb_clear(&in->out);
    base64_encode((const unsigned char *)argv[0].u.s->data, argv[0].u.s->len, &in->out, 0);
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

static value bi_unb64(interp *in, int argc, value *argv)
{
    value r;
    (void)argc;
    ARG_TYPE(in, argv, 0, V_STR, "unb64");
    sb_clear(&in->out);
    if (base64_decode(argv[0].u.s->data, argv[0].u.s->len, &in->out) != 0) {
        /* Drops any partly decoded bytes first, because interp_fail does not return. */
        sb_clear(&in->out);
        interp_fail(in, "unb64() of text that is not base64");
    }
    r = v_str(in, sb_str(&in->out), in->out.len);
    sb_clear(&in->out);
    return r;
}

/* Each entry is name, least and most arguments, function. call_on_stack enforces the counts before
   the call, which is why the functions read their required arguments without looking at argc and
   test it only for optional ones. */
const builtin mica_text_builtins[] = {
    {"b64", 1, 1, bi_b64},         {"chr", 1, 1, bi_chr},         {"crc32", 1, 1, bi_crc32},
    {"find", 2, 2, bi_find},       {"join", 1, 2, bi_join},       {"lower", 1, 1, bi_lower},
    {"match", 2, 2, bi_match},     {"ord", 1, 1, bi_ord},         {"replace", 3, 3, bi_replace},
    {"sha256", 1, 1, bi_sha256},   {"split", 1, 2, bi_split},     {"substr", 2, 3, bi_substr},
    {"unb64", 1, 1, bi_unb64},     {"upper", 1, 1, bi_upper},     {"utf8len", 1, 1, bi_utf8len},
};

const size_t mica_ntext_builtins = MICA_ARRAY_LEN(mica_text_builtins);
