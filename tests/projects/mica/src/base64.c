/* Base64 of RFC 4648's standard alphabet. */
#include "mica/codec.h"

/* Converts between bytes and base64 text by regrouping bits: three bytes make 24 bits, which split
   into four 6-bit indexes into this table, and decoding packs them back. Both directions append to
   the caller's buffer. The decoder writes as it goes, so a failed call may leave partial output
   there. */
static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void base64_encode(const unsigned char *in, size_t len, strbuf *out, int wrap)
{
    size_t i, col = 0;
    /* A wrapped line of 76 characters holds 57 bytes; the extra one covers the newline of a short
       last line. */
    sb_reserve(out, (len + 2) / 3 * 4 + (wrap ? len / 57 + 1 : 0));
    for (i = 0; i + 2 < len; i += 3) {
        uint32_t v = (uint32_t)in[i] << 16 | (uint32_t)in[i + 1] << 8 | in[i + 2];
        sb_putc(out, alphabet[v >> 18]);
        sb_putc(out, alphabet[(v >> 12) & 63]);
        sb_putc(out, alphabet[(v >> 6) & 63]);
        sb_putc(out, alphabet[v & 63]);
        col += 4;
        if (wrap && col >= 76) {
            sb_putc(out, '\n');
            col = 0;
        }
    }
    /* One byte left, 0x4D, gives indexes 19 and 16 and so "TQ==". */
    switch (len - i) {
    case 2: {
        uint32_t v = (uint32_t)in[i] << 16 | (uint32_t)in[i + 1] << 8;
        sb_putc(out, alphabet[v >> 18]);
        sb_putc(out, alphabet[(v >> 12) & 63]);
        sb_putc(out, alphabet[(v >> 6) & 63]);
        sb_putc(out, '=');
        col += 4;
        break;
    }
    case 1: {
        uint32_t v = (uint32_t)in[i] << 16;
        sb_putc(out, alphabet[v >> 18]);
        sb_putc(out, alphabet[(v >> 12) & 63]);
        sb_append(out, "==");
        col += 4;
        break;
    }
    default:
        break;
    }
    /* A full last line already got its newline and reset col. */
    if (wrap && col)
        sb_putc(out, '\n');
}

static int sextet(int c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

int base64_decode(const char *in, size_t len, strbuf *out)
{
    uint32_t acc = 0;
    int have = 0, pad = 0;
    size_t i;
    for (i = 0; i < len; i++) {
        int c = (unsigned char)in[i], v;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        /* Padding is optional, but only whitespace or more padding may follow it. */
        if (c == '=') {
            pad++;
            continue;
        }
        if (pad) /* data after padding */
            return -1;
        v = sextet(c);
        if (v < 0)
            return -1;
        acc = acc << 6 | (uint32_t)v;
        if (++have == 4) {
            sb_putc(out, (int)(acc >> 16) & 0xff);
            sb_putc(out, (int)(acc >> 8) & 0xff);
            sb_putc(out, (int)acc & 0xff);
            acc = 0;
            have = 0;
        }
    }
    /* What is left of the last group decides how many bytes it held; the
       padding, when present, must agree. */
    switch (have) {
    /* Three sextets are 18 bits: two bytes and two spare bits, which are dropped unchecked. */
    case 3:
        if (pad && pad != 1)
            return -1;
        sb_putc(out, (int)(acc >> 10) & 0xff);
        sb_putc(out, (int)(acc >> 2) & 0xff);
        break;
    case 2:
        if (pad && pad != 2)
            return -1;
        sb_putc(out, (int)(acc >> 4) & 0xff);
        break;
    case 0:
        if (pad)
            return -1;
        break;
    /* A single sextet has too few bits for a byte. */
    default:
        return -1;
    }
    return 0;
}
