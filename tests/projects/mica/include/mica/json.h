/* A JSON reader that builds a tree and a writer that prints one. */
#ifndef MICA_JSON_H
#define MICA_JSON_H

#include <stddef.h>

#include "mica/common.h"

typedef enum json_type {
    JSON_NULL,
    JSON_FALSE,
    JSON_TRUE,
    JSON_NUMBER,
    JSON_STRING,
    JSON_ARRAY,
    JSON_OBJECT
} json_type;

typedef struct json_value json_value;

typedef struct json_member {
    char *key;
    size_t key_len;
    json_value *value;
} json_member;

struct json_value {
    json_type type;
    union {
        double number;
        struct {
            char *p;
            size_t n;
        } string;
        struct {
            json_value **items;
            size_t n;
        } array;
        struct {
            json_member *members;
            size_t n;
        } object;
    } u;
};

typedef struct json_error {
    int line;
    int column;
    char message[80];
} json_error;

/* Returns null and fills err on malformed input.  Nesting deeper than
   JSON_MAX_DEPTH is an error. */
#define JSON_MAX_DEPTH 200
json_value *json_parse(const char *text, size_t len, json_error *err);
void json_free(json_value *v);
const json_value *json_get(const json_value *obj, const char *key);

enum { JSON_COMPACT = 0, JSON_PRETTY = 1, JSON_SORT_KEYS = 2 };
void json_write(const json_value *v, int flags, strbuf *out);

#endif
