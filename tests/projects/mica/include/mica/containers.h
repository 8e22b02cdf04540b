/* Generic containers: growable vector, string-keyed hash table, AVL tree and
   binary heap. */
#ifndef MICA_CONTAINERS_H
#define MICA_CONTAINERS_H

#include <stddef.h>
#include <stdint.h>

typedef int (*mica_cmp_fn)(const void *a, const void *b);

/* vec.c: elements of one fixed size, stored inline. */
typedef struct vec {
    unsigned char *data;
    size_t len;
    size_t cap;
    size_t elem;
} vec;

void vec_init(vec *v, size_t elem_size);
void vec_free(vec *v);
void *vec_push(vec *v, const void *elem);
void vec_pop(vec *v, void *out);
void vec_insert(vec *v, size_t at, const void *elem);
void vec_remove(vec *v, size_t at);
void vec_reverse(vec *v);

static inline void *vec_at(const vec *v, size_t i)
{
    return v->data + i * v->elem;
}

#define VEC_GET(type, v, i) (*(type *)vec_at((v), (i)))

/* hashtab.c: open addressing with linear probing and tombstones.  Keys are
   copied; values belong to the caller. */
typedef struct ht_entry {
    char *key;
    void *value;
    uint32_t hash;
} ht_entry;

typedef struct hashtab {
    ht_entry *slots;
    size_t cap;
    size_t count;
    size_t used; /* live entries plus tombstones */
} hashtab;

uint32_t ht_hash(const char *s, size_t n);
void ht_init(hashtab *h);
void ht_free(hashtab *h, void (*free_value)(void *));
void *ht_get(const hashtab *h, const char *key);
/* Returns the slot for the key's value, making it (with a null value) when
   the key is new; *created tells which. */
void **ht_slot(hashtab *h, const char *key, int *created);
void ht_put(hashtab *h, const char *key, void *value);
int ht_remove(hashtab *h, const char *key, void **old);
/* Walks the live entries in slot order: start with *pos = 0. */
ht_entry *ht_next(const hashtab *h, size_t *pos);

/* avl.c: an ordered map with caller-compared keys. */
typedef struct avl_node {
    struct avl_node *left, *right;
    void *key;
    void *value;
    int height;
} avl_node;

typedef struct avl_tree {
    avl_node *root;
    mica_cmp_fn cmp;
    size_t count;
} avl_tree;

void avl_init(avl_tree *t, mica_cmp_fn cmp);
void avl_free(avl_tree *t, void (*free_node)(void *key, void *value));
/* Inserts, or replaces the value of an equal key, keeping the key the tree
   holds; returns 1 when the key was new. */
int avl_insert(avl_tree *t, void *key, void *value);
avl_node *avl_find(const avl_tree *t, const void *key);
int avl_delete(avl_tree *t, const void *key, void **old_key, void **old_value);
/* Calls fn in key order until it returns non-zero, which is passed back. */
int avl_walk(const avl_tree *t, int (*fn)(void *key, void *value, void *ctx), void *ctx);
int avl_check(const avl_tree *t);
avl_node *avl_lower_bound(const avl_tree *t, const void *key);

/* vec.c: a binary min-heap of fixed-size elements under a comparator. */
typedef struct heap {
    vec items;
    mica_cmp_fn cmp;
} heap;

void heap_init(heap *h, size_t elem_size, mica_cmp_fn cmp);
void heap_free(heap *h);
void heap_push(heap *h, const void *elem);
int heap_pop(heap *h, void *out);
const void *heap_top(const heap *h);

static inline size_t heap_size(const heap *h)
{
    return h->items.len;
}

#endif
