/* Loops that the pipeline's tuning changes: a counted loop to unroll, arrays
   to vectorise, straight-line arithmetic on neighbours for the SLP
   vectoriser. */
void scale(float *restrict out, const float *restrict in, float k, int n)
{
    for (int i = 0; i < n; i++)
        out[i] = in[i] * k + 1.0f;
}

int sum_bytes(const unsigned char *p, int n)
{
    int s = 0;
    for (int i = 0; i < n; i++)
        s += p[i] ^ (i & 7);
    return s;
}

struct quad { double a, b, c, d; };

void add_quads(struct quad *restrict r, const struct quad *x, const struct quad *y)
{
    r->a = x->a * y->a + 1.0;
    r->b = x->b * y->b + 2.0;
    r->c = x->c * y->c + 3.0;
    r->d = x->d * y->d + 4.0;
}

unsigned hash(const char *s)
{
    unsigned h = 2166136261u;
    for (int i = 0; i < 16; i++)
        h = (h ^ (unsigned char)s[i]) * 16777619u;
    return h;
}
