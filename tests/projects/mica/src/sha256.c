/* SHA-256. */
#include <string.h>

#include "mica/codec.h"

/* Computes SHA-256 digests, either in pieces or in one call through sha256_hex. The order is
   sha256_init, then sha256_update as often as needed, then sha256_final once. The context holds
   the running state, the total byte count and a partial block of fewer than 64 bytes between
   calls; compress mixes each full block into the state. */
static const uint32_t K[64] = {
    0x428a2f98u, 0x71374491u, 0xb5c0fbcfu, 0xe9b5dba5u, 0x3956c25bu, 0x59f111f1u, 0x923f82a4u, 0xab1c5ed5u,
    0xd807aa98u, 0x12835b01u, 0x243185beu, 0x550c7dc3u, 0x72be5d74u, 0x80deb1feu, 0x9bdc06a7u, 0xc19bf174u,
    0xe49b69c1u, 0xefbe4786u, 0x0fc19dc6u, 0x240ca1ccu, 0x2de92c6fu, 0x4a7484aau, 0x5cb0a9dcu, 0x76f988dau,
    0x983e5152u, 0xa831c66du, 0xb00327c8u, 0xbf597fc7u, 0xc6e00bf3u, 0xd5a79147u, 0x06ca6351u, 0x14292967u,
    0x27b70a85u, 0x2e1b2138u, 0x4d2c6dfcu, 0x53380d13u, 0x650a7354u, 0x766a0abbu, 0x81c2c92eu, 0x92722c85u,
    0xa2bfe8a1u, 0xa81a664bu, 0xc24b8b70u, 0xc76c51a3u, 0xd192e819u, 0xd6990624u, 0xf40e3585u, 0x106aa070u,
    0x19a4c116u, 0x1e376c08u, 0x2748774cu, 0x34b0bcb5u, 0x391c0cb3u, 0x4ed8aa4au, 0x5b9cca4fu, 0x682e6ff3u,
    0x748f82eeu, 0x78a5636fu, 0x84c87814u, 0x8cc70208u, 0x90befffau, 0xa4506cebu, 0xbef9a3f7u, 0xc67178f2u,
};

/* Needs n from 1 to 31, as a shift by 32 is undefined, and evaluates x twice, so pass no side
   effects. */
#define ROTR(x, n) (((x) >> (n)) | ((x) << (32 - (n))))
/* Where a bit of x is 1 the result takes y's bit, else z's; MAJ below takes the value at least two
   of the three share. */
#define CH(x, y, z) (((x) & (y)) ^ (~(x) & (z)))
#define MAJ(x, y, z) (((x) & (y)) ^ ((x) & (z)) ^ ((y) & (z)))
#define BSIG0(x) (ROTR(x, 2) ^ ROTR(x, 13) ^ ROTR(x, 22))
#define BSIG1(x) (ROTR(x, 6) ^ ROTR(x, 11) ^ ROTR(x, 25))
#define SSIG0(x) (ROTR(x, 7) ^ ROTR(x, 18) ^ ((x) >> 3))
#define SSIG1(x) (ROTR(x, 17) ^ ROTR(x, 19) ^ ((x) >> 10))

/* Built from bytes, so host byte order and alignment do not matter. */
static inline uint32_t load_be32(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

static void compress(uint32_t state[8], const unsigned char block[64])
{
    uint32_t w[64], a, b, c, d, e, f, g, h;
    int i;
    for (i = 0; i < 16; i++)
        w[i] = load_be32(block + 4 * i);
    /* Stretches the 16 input words to 64; sums wrap modulo 2^32, as the algorithm requires. */
    for (; i < 64; i++)
        w[i] = SSIG1(w[i - 2]) + w[i - 7] + SSIG0(w[i - 15]) + w[i - 16];
    a = state[0];
    b = state[1];
    c = state[2];
    d = state[3];
    e = state[4];
    f = state[5];
    g = state[6];
    h = state[7];
    for (i = 0; i < 64; i++) {
        uint32_t t1 = h + BSIG1(e) + CH(e, f, g) + K[i] + w[i];
        uint32_t t2 = BSIG0(a) + MAJ(a, b, c);
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    /* Adds the working variables to the old state rather than replacing it, which chains the
       blocks. */
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

void sha256_init(sha256_ctx *c)
{
    static const uint32_t iv[8] = {0x6a09e667u, 0xbb67ae85u, 0x3c6ef372u, 0xa54ff53au,
                                   0x510e527fu, 0x9b05688cu, 0x1f83d9abu, 0x5be0cd19u};
    memcpy(c->state, iv, sizeof iv);
    c->bytes = 0;
    c->fill = 0;
}

void sha256_update(sha256_ctx *c, const void *data, size_t len)
{
    const unsigned char *p = data;
    c->bytes += len;
    /* Tops up the partial block first, as bytes must be hashed in order. With fill 60 and len 10,
       4 bytes complete it and 6 end up buffered. */
    if (c->fill) {
        size_t take = MICA_MIN(len, 64 - (size_t)c->fill);
        memcpy(c->block + c->fill, p, take);
        c->fill += (unsigned)take;
        p += take;
        len -= take;
        if (c->fill < 64)
            return;
        compress(c->state, c->block);
        c->fill = 0;
    }
    /* Full blocks are hashed straight from the input without copying. */
    while (len >= 64) {
        compress(c->state, p);
        p += 64;
        len -= 64;
    }
    memcpy(c->block, p, len);
    c->fill = (unsigned)len;
}

/* Pads and hashes the buffered tail, altering the context, so call sha256_init before using it
   again. */
void sha256_final(sha256_ctx *c, unsigned char digest[32])
{
    unsigned long long bits = c->bytes * 8;
    int i;
    c->block[c->fill++] = 0x80;
    /* The length needs the last 8 bytes. A tail of 55 bytes plus 0x80 just fits; 56 spills into an
       extra block. */
    if (c->fill > 56) {
        memset(c->block + c->fill, 0, 64 - c->fill);
        compress(c->state, c->block);
        c->fill = 0;
    }
    memset(c->block + c->fill, 0, 56 - c->fill);
    /* Stores the bit count big-endian: for a 3-byte message block[63] is 24 and the seven bytes
       before it are 0. */
    for (i = 0; i < 8; i++)
        c->block[56 + i] = (unsigned char)(bits >> (56 - 8 * i));
    compress(c->state, c->block);
    for (i = 0; i < 8; i++) {
        digest[4 * i] = (unsigned char)(c->state[i] >> 24);
        digest[4 * i + 1] = (unsigned char)(c->state[i] >> 16);
        digest[4 * i + 2] = (unsigned char)(c->state[i] >> 8);
        digest[4 * i + 3] = (unsigned char)c->state[i];
    }
}

void sha256_hex(const void *data, size_t len, char hex[65])
{
    static const char digits[] = "0123456789abcdef";
    sha256_ctx c;
    unsigned char d[32];
    int i;
    sha256_init(&c);
    sha256_update(&c, data, len);
    sha256_final(&c, d);
    for (i = 0; i < 32; i++) {
        /* High half of the byte first, so 0x3f gives "3f". */
        hex[2 * i] = digits[d[i] >> 4];
        hex[2 * i + 1] = digits[d[i] & 15];
    }
    hex[64] = '\0';
}
