/* The packed-file format.

   header: "MCZ1", window bits (1 byte), level (1 byte), size (4 bytes, LE),
           CRC-32 of the data (4 bytes, LE)
   blocks: 1 bit last-block flag, 1 bit kind, then for a stored block 16 bits
           of byte count less one and the bytes; for a coded block the code
           lengths of the literal/length and distance alphabets (4 bits each,
           a zero followed by 5 bits of further zeros), then codes up to the
           end-of-block symbol.

   Lengths and distances are coded as a bucket symbol with extra bits: values
   below 2^direct are their own symbol, larger ones take their top two bits
   from the symbol and the rest from extra bits. */
#include <string.h>

#include "mica/codec.h"
#include "mica/containers.h"

/* Compresses a buffer into a header and a series of bit-packed blocks, and reverses that. Packing
   parses the whole input into tokens, cuts them into runs, and lets write_block count symbols,
   price both block kinds and write the cheaper. Unpacking reads blocks until the last-block flag
   and checks size and checksum at the end. Writer and reader share the bucket scheme and the order
   of fields, so a change to one side needs the same change on the other. Matches may reach into
   earlier blocks, as the history is not reset between them. */
#define HEADER_SIZE 14
#define BLOCK_INPUT 65536u
#define END_OF_BLOCK 256
#define LEN_DIRECT 3
#define DIST_DIRECT 2
/* 8 direct symbols plus two for each of 5 bit sizes make 18, enough for values up to 255. */
#define NUM_LEN_SYMS ((1 << LEN_DIRECT) + 2 * (8 - LEN_DIRECT))
#define NUM_LITLEN (257 + NUM_LEN_SYMS)
/* 4 direct symbols plus 2 * 13 make 30, enough for values below 2^15. */
#define NUM_DIST ((1 << DIST_DIRECT) + 2 * (15 - DIST_DIRECT))

enum {
    PACK_BAD_HEADER = -1,
    PACK_TRUNCATED = -2,
    PACK_BAD_CODES = -3,
    PACK_BAD_DATA = -4,
    PACK_BAD_SIZE = -5,
    PACK_BAD_CRC = -6,
    PACK_TOO_LARGE = -7
};

const char *mica_pack_error(int code)
{
    switch (code) {
    case 0: return "no error";
    case PACK_BAD_HEADER: return "not a packed file";
    case PACK_TRUNCATED: return "truncated data";
    case PACK_BAD_CODES: return "corrupt code table";
    case PACK_BAD_DATA: return "corrupt data";
    case PACK_BAD_SIZE: return "size mismatch";
    case PACK_BAD_CRC: return "checksum mismatch";
    case PACK_TOO_LARGE: return "input too large";
    default: return "unknown error";
    }
}

static unsigned floor_log2(unsigned v)
{
    unsigned b = 0;
    while (v >>= 1)
        b++;
    return b;
}

/* Splits v into a symbol and nextra low bits. With direct 2, v = 13 has its top bit at b = 3, so
   sym = 4 + 2 + 1 = 7, with 2 extra bits holding 1. */
static void bucket(unsigned v, unsigned direct, unsigned *sym, unsigned *extra, unsigned *nextra)
{
    unsigned b;
    if (v < (1u << direct)) {
        *sym = v;
        *nextra = 0;
        *extra = 0;
        return;
    }
    b = floor_log2(v);
    *sym = (1u << direct) + (b - direct) * 2 + ((v >> (b - 1)) & 1);
    *nextra = b - 1;
    *extra = v & ((1u << (b - 1)) - 1);
}

/* Inverse of bucket; it reads the extra bits itself. Symbol 7 with direct 2 gives k = 3 and b = 3,
   so 3 << 2 | 1 = 13. */
static unsigned unbucket(unsigned sym, unsigned direct, bit_reader *r)
{
    unsigned k, b;
    if (sym < (1u << direct))
        return sym;
    k = sym - (1u << direct);
    b = k / 2 + direct;
    return (2u | (k & 1)) << (b - 1) | br_get(r, b - 1);
}

/* Symbol counts of one block, from which the code lengths and the exact coded size are worked out. */
typedef struct block_stats {
    unsigned long lit[NUM_LITLEN];
    unsigned long dist[NUM_DIST];
    unsigned long extra_bits;
} block_stats;

/* Must count just what write_coded emits; a symbol missed here could be left without a code. */
static void count_tokens(const lz_token *t, size_t n, block_stats *st)
{
    size_t i;
    unsigned sym, extra, nextra;
    memset(st, 0, sizeof *st);
    for (i = 0; i < n; i++) {
        if (!t[i].len) {
            st->lit[t[i].dist]++;
            continue;
        }
        /* Lengths and distances are stored less their minimum, so the smallest of each becomes 0. */
        bucket(t[i].len - LZ_MIN_MATCH, LEN_DIRECT, &sym, &extra, &nextra);
        st->lit[257 + sym]++;
        st->extra_bits += nextra;
        bucket(t[i].dist - 1u, DIST_DIRECT, &sym, &extra, &nextra);
        st->dist[sym]++;
        st->extra_bits += nextra;
    }
    /* Counted once per block, so the end symbol gets a code even when there are no tokens. */
    st->lit[END_OF_BLOCK]++;
}

/* For a match the order is length symbol, its extra bits, distance symbol, its extra bits;
   read_coded relies on it. */
static void write_coded(bit_writer *w, const lz_token *t, size_t n, const huff_code *lc, const huff_code *dc)
{
    size_t i;
    unsigned sym, extra, nextra;
    for (i = 0; i < n; i++) {
        if (!t[i].len) {
            bw_put(w, lc[t[i].dist].code, lc[t[i].dist].len);
            continue;
        }
        bucket(t[i].len - LZ_MIN_MATCH, LEN_DIRECT, &sym, &extra, &nextra);
        bw_put(w, lc[257 + sym].code, lc[257 + sym].len);
        bw_put(w, extra, nextra);
        bucket(t[i].dist - 1u, DIST_DIRECT, &sym, &extra, &nextra);
        bw_put(w, dc[sym].code, dc[sym].len);
        bw_put(w, extra, nextra);
    }
    bw_put(w, lc[END_OF_BLOCK].code, lc[END_OF_BLOCK].len);
}

/* Code lengths, four bits each; a zero is followed by five bits counting
   the further zeros after it, since most alphabets leave many unused. */
static unsigned long lengths_cost(const unsigned char *lens, int n)
{
    unsigned long bits = 0;
    int i = 0;
    while (i < n) {
        int run = 0;
        bits += 4;
        if (lens[i++] == 0) {
            while (i < n && lens[i] == 0 && run < 31) {
                run++;
                i++;
            }
            bits += 5;
        }
    }
    return bits;
}

static void write_lengths(bit_writer *w, const unsigned char *lens, int n)
{
    int i = 0;
    while (i < n) {
        unsigned len = lens[i++];
        bw_put(w, len, 4);
        if (len == 0) {
            unsigned run = 0;
            /* Five bits hold at most 31, so a group covers up to 32 zeros and a longer run starts
               a new one. */
            while (i < n && lens[i] == 0 && run < 31) {
                run++;
                i++;
            }
            bw_put(w, run, 5);
        }
    }
}

static int read_lengths(bit_reader *r, unsigned char *lens, int n)
{
    int i = 0;
    while (i < n) {
        unsigned len = br_get(r, 4);
        lens[i++] = (unsigned char)len;
        if (len == 0) {
            unsigned run = br_get(r, 5);
            /* Checked before filling, so a run cannot write past the end of lens. */
            if (run > (unsigned)(n - i))
                return -1;
            while (run--)
                lens[i++] = 0;
        }
    }
    return 0;
}

static void write_block(bit_writer *w, const lz_token *t, size_t n, const unsigned char *raw, size_t nraw, int last)
{
    block_stats st;
    unsigned char llen[NUM_LITLEN], dlen[NUM_DIST];
    huff_code lc[NUM_LITLEN], dc[NUM_DIST];
    /* The two flag bits are left out of both prices, as either kind pays them. */
    unsigned long coded, stored = 16 + 8 * (unsigned long)nraw;
    int i;

    count_tokens(t, n, &st);
    huff_build_lengths(st.lit, NUM_LITLEN, llen);
    huff_build_lengths(st.dist, NUM_DIST, dlen);
    coded = lengths_cost(llen, NUM_LITLEN) + lengths_cost(dlen, NUM_DIST);
    for (i = 0; i < NUM_LITLEN; i++)
        coded += st.lit[i] * llen[i];
    for (i = 0; i < NUM_DIST; i++)
        coded += st.dist[i] * dlen[i];
    coded += st.extra_bits;

    bw_put(w, (unsigned)last, 1);
    /* An empty block cannot be stored, because the count is written less one. A tie goes to the
       coded form. */
    if (nraw && stored < coded) {
        size_t k;
        bw_put(w, 1, 1);
        /* 65536 bytes become 65535, the largest value 16 bits can hold. */
        bw_put(w, (uint32_t)(nraw - 1), 16);
        for (k = 0; k < nraw; k++)
            bw_put(w, raw[k], 8);
        return;
    }
    bw_put(w, 0, 1);
    huff_make_codes(llen, NUM_LITLEN, lc);
    huff_make_codes(dlen, NUM_DIST, dc);
    write_lengths(w, llen, NUM_LITLEN);
    write_lengths(w, dlen, NUM_DIST);
    write_coded(w, t, n, lc, dc);
}

/* Appends to out. Input too long for the 32-bit size field is refused before anything is written. */
int mica_pack(const unsigned char *in, size_t len, int level, strbuf *out)
{
    static const lz_token no_tokens;
    unsigned char header[HEADER_SIZE];
    vec toks;
    bit_writer w;
    size_t first = 0, pos = 0;
    const lz_token *t;

    if (len > 0xffffffffu)
        return PACK_TOO_LARGE;
    memcpy(header, "MCZ1", 4);
    header[4] = MICA_LZ_WINDOW_BITS;
    /* The level is recorded as passed in, before lz_parse clamps its own copy; mica_unpack does
       not read it. */
    header[5] = (unsigned char)level;
    mica_store_le32(header + 6, (uint32_t)len);
    mica_store_le32(header + 10, crc32_update(0, in, len));
    sb_append_n(out, (const char *)header, sizeof header);

    vec_init(&toks, sizeof(lz_token));
    lz_parse(in, len, level, &toks);
    /* Empty input has no tokens, and no array to point into. */
    t = toks.len ? (const lz_token *)toks.data : &no_tokens;
    bw_init(&w, out);
    /* Cut the token stream into blocks of about BLOCK_INPUT bytes each;
       a stored block must hold at most 65536. */
    for (;;) {
        size_t i = first, start = pos;
        while (i < toks.len) {
            size_t step = t[i].len ? t[i].len : 1;
            /* A token is never split. Its length fits in 16 bits, so the first token of a block
               always fits and the loop advances. */
            if (pos - start + step > BLOCK_INPUT)
                break;
            pos += step;
            i++;
        }
        write_block(&w, t + first, i - first, in + start, pos - start, i == toks.len);
        first = i;
        if (i == toks.len)
            break;
    }
    bw_flush(&w);
    vec_free(&toks);
    return 0;
}

/* Decodes one coded block onto out. base is where this file's output began and expected its full
   size, so distances and limits span all blocks so far. */
static int read_coded(bit_reader *r, strbuf *out, size_t base, size_t expected)
{
    unsigned char llen[NUM_LITLEN], dlen[NUM_DIST];
    huff_decoder ld, dd;
    if (read_lengths(r, llen, NUM_LITLEN) != 0 || read_lengths(r, dlen, NUM_DIST) != 0)
        return r->overrun ? PACK_TRUNCATED : PACK_BAD_CODES;
    if (r->overrun)
        return PACK_TRUNCATED;
    if (huff_make_decoder(&ld, llen, NUM_LITLEN) != 0 || huff_make_decoder(&dd, dlen, NUM_DIST) != 0)
        return PACK_BAD_CODES;
    for (;;) {
        int sym = huff_decode(&ld, r);
        unsigned len, dist, k;
        size_t from;
        /* Tested before the symbol, because running out of input can also produce a bad one, and
           truncation is the truer report. */
        if (r->overrun)
            return PACK_TRUNCATED;
        if (sym < 0)
            return PACK_BAD_DATA;
        if (sym < 256) {
            /* The limit is tested before growing, so corrupt data cannot expand past the size in
               the header. */
            if (out->len - base >= expected)
                return PACK_BAD_SIZE;
            sb_putc(out, sym);
            continue;
        }
        if (sym == END_OF_BLOCK)
            return 0;
        /* Length symbols follow the end-of-block symbol, hence 257. */
        len = unbucket((unsigned)sym - 257, LEN_DIRECT, r) + LZ_MIN_MATCH;
        sym = huff_decode(&dd, r);
        if (sym < 0)
            return PACK_BAD_DATA;
        dist = unbucket((unsigned)sym, DIST_DIRECT, r) + 1;
        if (r->overrun)
            return PACK_TRUNCATED;
        if (len > LZ_MAX_MATCH || dist > out->len - base)
            return PACK_BAD_DATA;
        if (out->len - base + len > expected)
            return PACK_BAD_SIZE;
        sb_reserve(out, len);
        /* An index, not a pointer, since reserving may move the buffer. The bytewise copy lets a
           match repeat its own output. */
        from = out->len - dist;
        for (k = 0; k < len; k++)
            out->data[out->len++] = out->data[from + k];
        out->data[out->len] = '\0';
    }
}

/* Appends to out and returns 0 or a negative code for mica_pack_error. After a failure, bytes
   decoded so far remain in out. */
int mica_unpack(const unsigned char *in, size_t len, strbuf *out)
{
    bit_reader r;
    size_t base = out->len, expected;
    uint32_t crc;
    int last = 0;

    /* The magic is compared before the full header length, so a short foreign file is reported as
       not packed rather than truncated. */
    if (len < 4 || memcmp(in, "MCZ1", 4) != 0)
        return PACK_BAD_HEADER;
    if (len < HEADER_SIZE)
        return PACK_TRUNCATED;
    if (in[4] < 8 || in[4] > 15)
        return PACK_BAD_HEADER;
    expected = mica_load_le32(in + 6);
    crc = mica_load_le32(in + 10);
    br_init(&r, in + HEADER_SIZE, len - HEADER_SIZE);
    while (!last) {
        int err;
        last = (int)br_bit(&r);
        if (br_bit(&r)) {
            /* The field holds the count less one, so a stored block has 1 to 65536 bytes. */
            size_t n = br_get(&r, 16) + 1, k;
            if (out->len - base + n > expected)
                return PACK_BAD_SIZE;
            sb_reserve(out, n);
            for (k = 0; k < n; k++)
                ((unsigned char *)out->data)[out->len++] = (unsigned char)br_get(&r, 8);
            out->data[out->len] = '\0';
            /* Overrun can wait until after the copy, because n is already bounded by the expected
               size. */
            err = r.overrun ? PACK_TRUNCATED : 0;
        } else {
            err = read_coded(&r, out, base, expected);
        }
        if (err)
            return err;
    }
    /* Blocks may end early without an error of their own, so a short result is caught here. */
    if (out->len - base != expected)
        return PACK_BAD_SIZE;
    if (crc32_update(0, out->data ? out->data + base : "", expected) != crc)
        return PACK_BAD_CRC;
    return 0;
}
