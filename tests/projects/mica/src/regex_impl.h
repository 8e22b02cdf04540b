/* What the compiler and the matcher of regular expressions share: the
   instructions and the compiled form. */
#ifndef MICA_REGEX_IMPL_H
#define MICA_REGEX_IMPL_H

#include "mica/text.h"

#define RE_MAX_GROUPS 16

enum re_op { I_CHAR, I_ANY, I_CLASS, I_BOL, I_EOL, I_SPLIT, I_JMP, I_SAVE, I_MATCH };

typedef struct re_inst {
    enum re_op op;
    int x, y; /* jump targets, or the byte, class or save slot in x */
} re_inst;

typedef struct re_class {
    unsigned char bits[32];
} re_class;

struct regex {
    re_inst *prog;
    int nprog;
    re_class *classes;
    int nclasses;
    int ngroups;
    int icase;
    int caps[2 * RE_MAX_GROUPS]; /* groups of the last match */
};

static inline int re_fold(int c)
{
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

static inline int re_class_has(const re_class *cl, int c)
{
    return (cl->bits[c >> 3] >> (c & 7)) & 1;
}

#endif
