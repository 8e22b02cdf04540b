/* UTF-8 decoding, encoding and validation. */
#include "mica/codec.h"

uint32_t utf8_decode(const unsigned char *s, size_t len, size_t *pos)
{
    size_t i = *pos;
    uint32_t c = s[i], cp, min;
    unsigned lo = 0x80, hi = 0xBF;
    int extra, k;

    if (c < 0x80) {
        *pos = i + 1;
        return c;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        /* A stray continuation byte, C0, C1 or F5 and up. */
        *pos = i + 1;
        return UTF8_INVALID;
    }
    /* The second byte's range excludes overlong forms, surrogates and values
       past U+10FFFF, so such a sequence is invalid at its first byte. */
    switch (c) {
    case 0xE0: lo = 0xA0; break;
    case 0xED: hi = 0x9F; break;
    case 0xF0: lo = 0x90; break;
    case 0xF4: hi = 0x8F; break;
    default: break;
    }
    if (i + 1 < len && (s[i + 1] < lo || s[i + 1] > hi) && (s[i + 1] & 0xC0) == 0x80) {
        *pos = i + 1;
        return UTF8_INVALID;
    }
    for (k = 1; k <= extra; k++) {
        if (i + (size_t)k >= len || (s[i + (size_t)k] & 0xC0) != 0x80) {
            /* Resynchronise at the byte that broke the sequence. */
            *pos = i + (size_t)k;
            return UTF8_INVALID;
        }
        cp = cp << 6 | (s[i + (size_t)k] & 0x3F);
    }
    *pos = i + (size_t)extra + 1;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return UTF8_INVALID;
    return cp;
}

int utf8_encode(uint32_t cp, unsigned char out[4])
{
    if (cp < 0x80) {
        out[0] = (unsigned char)cp;
        return 1;
    }
    if (cp < 0x800) {
        out[0] = (unsigned char)(0xC0 | cp >> 6);
        out[1] = (unsigned char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF)
        return 0;
    if (cp < 0x10000) {
        out[0] = (unsigned char)(0xE0 | cp >> 12);
        out[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (unsigned char)(0x80 | (cp & 0x3F));
        return 3;
    }
    if (cp <= 0x10FFFF) {
        out[0] = (unsigned char)(0xF0 | cp >> 18);
        out[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
        out[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
        out[3] = (unsigned char)(0x80 | (cp & 0x3F));
        return 4;
    }
    return 0;
}

size_t utf8_length(const char *s, size_t len, size_t *invalid)
{
    const unsigned char *p = (const unsigned char *)s;
    size_t pos = 0, n = 0, bad = 0;
    while (pos < len) {
        /* Runs of ASCII are the common case. */
        if (p[pos] < 0x80) {
            pos++;
        } else {
            size_t start = pos;
            uint32_t cp = utf8_decode(p, len, &pos);
            /* U+FFFD itself is valid when it was really written (EF BF BD). */
            if (cp == UTF8_INVALID && !(pos - start == 3 && p[start] == 0xEF && p[start + 1] == 0xBF && p[start + 2] == 0xBD))
                bad++;
        }
        n++;
    }
    if (invalid)
        *invalid = bad;
    return n;
}

int utf8_is_valid(const unsigned char *s, size_t len)
{
    size_t bad;
    utf8_length((const char *)s, len, &bad);
    return bad == 0;
}
