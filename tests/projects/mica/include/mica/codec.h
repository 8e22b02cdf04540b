/* Checksums, digests, encodings and the compressor. */
#ifndef MICA_CODEC_H
#define MICA_CODEC_H

#include <stddef.h>
#include <stdint.h>

#include "mica/common.h"

/* digest.c: the reflected CRC-32 of polynomial 0xEDB88320.  Start with 0 and
   feed the previous result back to continue. */
uint32_t crc32_update(uint32_t crc, const void *data, size_t len);

/* digest.c: SHA-256 */
typedef struct sha256_ctx {
    uint32_t state[8];
    unsigned long long bytes;
    unsigned char block[64];
    unsigned fill;
} sha256_ctx;

void sha256_init(sha256_ctx *c);
void sha256_update(sha256_ctx *c, const void *data, size_t len);
void sha256_final(sha256_ctx *c, unsigned char digest[32]);
void sha256_hex(const void *data, size_t len, char hex[65]);

/* base64.c: the standard alphabet with padding; the decoder skips white
   space and returns -1 on anything else that is not base64. */
void base64_encode(const unsigned char *in, size_t len, strbuf *out, int wrap);
int base64_decode(const char *in, size_t len, strbuf *out);

/* utf8.c */
#define UTF8_INVALID 0xFFFDu
/* Decodes one code point at s[*pos], advancing *pos by at least one byte.
   Overlong forms, surrogates and values past U+10FFFF give UTF8_INVALID. */
uint32_t utf8_decode(const unsigned char *s, size_t len, size_t *pos);
/* Writes 1 to 4 bytes and returns the count; 0 for a value that is no
   Unicode scalar. */
int utf8_encode(uint32_t cp, unsigned char out[4]);
size_t utf8_length(const char *s, size_t len, size_t *invalid);
int utf8_is_valid(const unsigned char *s, size_t len);

/* huffman.c: bit streams; bits are packed starting at the least significant bit of each
   byte. */
typedef struct bit_writer {
    strbuf *out;
    uint32_t acc;
    unsigned nbits;
} bit_writer;

typedef struct bit_reader {
    const unsigned char *p;
    size_t len;
    size_t pos;
    uint32_t acc;
    unsigned nbits;
    int overrun;
} bit_reader;

void bw_init(bit_writer *w, strbuf *out);
void bw_put(bit_writer *w, uint32_t bits, unsigned n);
void bw_flush(bit_writer *w);
void br_init(bit_reader *r, const unsigned char *p, size_t len);
uint32_t br_get(bit_reader *r, unsigned n);

static inline unsigned br_bit(bit_reader *r)
{
    return (unsigned)br_get(r, 1);
}

/* huffman.c: canonical prefix codes of at most HUFF_MAX_BITS bits. */
#define HUFF_MAX_BITS 15
#define HUFF_MAX_SYMBOLS 320

typedef struct huff_code {
    unsigned code : 16; /* bit-reversed, ready for the LSB-first writer */
    unsigned len : 5;
} huff_code;

typedef struct huff_decoder {
    unsigned short count[HUFF_MAX_BITS + 1];
    unsigned short symbol[HUFF_MAX_SYMBOLS];
} huff_decoder;

/* Code lengths from symbol frequencies; symbols of frequency 0 get none. */
void huff_build_lengths(const unsigned long *freq, int nsym, unsigned char *lens);
void huff_make_codes(const unsigned char *lens, int nsym, huff_code *codes);
/* Returns -1 for lengths that describe no prefix code. */
int huff_make_decoder(huff_decoder *d, const unsigned char *lens, int nsym);
int huff_decode(const huff_decoder *d, bit_reader *r);

/* lz.c: LZ77 matching over the window of config.h. */
#define LZ_MIN_MATCH 3
#define LZ_MAX_MATCH 258

typedef struct lz_token {
    unsigned short len;  /* 0 for a literal */
    unsigned short dist; /* or the literal byte */
} lz_token;

/* Appends tokens to toks (a vec of lz_token). level 0 to 9 bounds the search. */
struct vec;
void lz_parse(const unsigned char *in, size_t len, int level, struct vec *toks);
int lz_expand(const lz_token *toks, size_t n, strbuf *out);

/* pack.c: the mica container: a header with the size and CRC of the data,
   then Huffman-coded LZ blocks. */
int mica_pack(const unsigned char *in, size_t len, int level, strbuf *out);
/* Returns 0, or a negative code that mica_pack_error explains. */
int mica_unpack(const unsigned char *in, size_t len, strbuf *out);
const char *mica_pack_error(int code);

#endif
