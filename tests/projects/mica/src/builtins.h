/* What the two files of built-in functions share. */
#ifndef MICA_BUILTINS_H
#define MICA_BUILTINS_H

#include "mica/lang.h"

/* The names of value types as argument errors give them. */
extern const char *const builtin_type_names[];

/* Fails the call unless argument i has type t. */
#define ARG_TYPE(in, argv, i, t, fname)                                                 \
    do {                                                                                \
        if ((argv)[i].type != (t))                                                      \
            interp_fail((in), "%s() wants %s for argument %d, not %s", (fname),         \
                        builtin_type_names[t], (i) + 1, v_type_name((argv)[i]));        \
    } while (0)

#endif
