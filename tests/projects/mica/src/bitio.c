/* Bit streams, least significant bit first. */
#include "mica/codec.h"

void bw_init(bit_writer *w, strbuf *out)
{
    w->out = out;
    w->acc = 0;
    w->nbits = 0;
}

void bw_put(bit_writer *w, uint32_t bits, unsigned n)
{
    /* Sixteen bits at a time keep the 32-bit accumulator from overflowing. */
    while (n > 16) {
        bw_put(w, bits & 0xffffu, 16);
        bits >>= 16;
        n -= 16;
    }
    w->acc |= (bits & ((1u << n) - 1)) << w->nbits;
    w->nbits += n;
    while (w->nbits >= 8) {
        sb_putc(w->out, (int)(w->acc & 0xff));
        w->acc >>= 8;
        w->nbits -= 8;
    }
}

void bw_flush(bit_writer *w)
{
    if (w->nbits)
        sb_putc(w->out, (int)(w->acc & 0xff));
    w->acc = 0;
    w->nbits = 0;
}

void br_init(bit_reader *r, const unsigned char *p, size_t len)
{
    r->p = p;
    r->len = len;
    r->pos = 0;
    r->acc = 0;
    r->nbits = 0;
    r->overrun = 0;
}

uint32_t br_get(bit_reader *r, unsigned n)
{
    uint32_t v;
    if (n > 16)
        return br_get(r, 16) | br_get(r, n - 16) << 16;
    while (r->nbits < n) {
        /* Past the end reads zeros and remembers that it did. */
        uint32_t byte = 0;
        if (r->pos < r->len)
            byte = r->p[r->pos++];
        else
            r->overrun = 1;
        r->acc |= byte << r->nbits;
        r->nbits += 8;
    }
    v = r->acc & ((1u << n) - 1);
    r->acc >>= n;
    r->nbits -= n;
    return v;
}
