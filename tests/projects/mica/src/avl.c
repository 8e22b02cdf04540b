/* The AVL tree: recursive insertion and deletion that rebalance on the way
   back up. */
#include <stdlib.h>

#include "mica/common.h"
#include "mica/containers.h"

/* Keeps keyed nodes in a height-balanced binary search tree ordered by the caller's comparison
   function. Insertion and deletion recurse down to the place of change, and each level returns the
   possibly new root of its subtree, which the caller must store back into its link. On the way up
   rebalance recomputes the cached height and rotates where the two sides differ by more than one.
   Lookups and walks only read these links, so they rely on the order and heights that the
   recursion restored. */
static int height(const avl_node *n)
{
    return n ? n->height : 0;
}

/* Reads the children's cached heights, so those must be correct before this runs: work from the
   bottom up. */
static void update(avl_node *n)
{
    int hl = height(n->left), hr = height(n->right);
    n->height = (hl > hr ? hl : hr) + 1;
}

/* Needs a left child. The subtree l->right holds keys between l and n, so it can become n's left
   side without breaking the order. n now lies below l, hence its height is updated first. */
static avl_node *rotate_right(avl_node *n)
{
    avl_node *l = n->left;
    n->left = l->right;
    l->right = n;
    update(n);
    update(l);
    return l;
}

static avl_node *rotate_left(avl_node *n)
{
    avl_node *r = n->right;
    n->right = r->left;
    r->left = n;
    update(n);
    update(r);
    return r;
}

static avl_node *rebalance(avl_node *n)
{
    int balance;
    update(n);
    balance = height(n->left) - height(n->right);
    if (balance > 1) {
        /* The inner grandchild is taller, so one rotation would only move the imbalance across.
           Inserting 3, 1, 2 gives 3 with left child 1 and 2 below it; rotating left at 1 and then
           right at 3 puts 2 on top. Equal heights, possible after a deletion, need only the single
           rotation. */
        if (height(n->left->left) < height(n->left->right))
            n->left = rotate_left(n->left);
        return rotate_right(n);
    }
    if (balance < -1) {
        if (height(n->right->right) < height(n->right->left))
            n->right = rotate_right(n->right);
        return rotate_left(n);
    }
    return n;
}

void avl_init(avl_tree *t, mica_cmp_fn cmp)
{
    t->root = NULL;
    t->cmp = cmp;
    t->count = 0;
}

static void free_nodes(avl_node *n, void (*free_node)(void *, void *))
{
    while (n) {
        /* Saved before n is freed. Only left subtrees use recursion; the right side is followed by
           the loop. */
        avl_node *right = n->right;
        free_nodes(n->left, free_node);
        if (free_node)
            free_node(n->key, n->value);
        free(n);
        n = right;
    }
}

void avl_free(avl_tree *t, void (*free_node)(void *key, void *value))
{
    free_nodes(t->root, free_node);
    t->root = NULL;
    t->count = 0;
}

static avl_node *insert(avl_tree *t, avl_node *n, void *key, void *value, int *added)
{
    int c;
    if (!n) {
        n = mica_xmalloc(sizeof *n);
        n->left = n->right = NULL;
        n->key = key;
        n->value = value;
        n->height = 1;
        *added = 1;
        return n;
    }
    c = t->cmp(key, n->key);
    /* The shape is unchanged, so no rebalancing is needed here. The previous value is overwritten
       and not reported to the caller. */
    if (c == 0) {
        /* The tree keeps the key it has: the caller still owns the new one. */
        n->value = value;
        return n;
    }
    if (c < 0)
        n->left = insert(t, n->left, key, value, added);
    else
        n->right = insert(t, n->right, key, value, added);
    return rebalance(n);
}

/* Returns 1 for a new key and 0 when an existing key got a new value, in which case count stays
   the same. */
int avl_insert(avl_tree *t, void *key, void *value)
{
    int added = 0;
    t->root = insert(t, t->root, key, value, &added);
    t->count += (size_t)added;
    return added;
}

avl_node *avl_find(const avl_tree *t, const void *key)
{
    avl_node *n = t->root;
    while (n) {
        int c = t->cmp(key, n->key);
        if (c == 0)
            return n;
        n = c < 0 ? n->left : n->right;
    }
    return NULL;
}

/* Finds the first node whose key is not less than key, or NULL if all are smaller. With 10, 20, 30
   and a search for 15, 20 becomes best, then 10 is too small and its right side is empty, so 20 is
   returned. */
avl_node *avl_lower_bound(const avl_tree *t, const void *key)
{
    avl_node *n = t->root, *best = NULL;
    while (n) {
        if (t->cmp(n->key, key) >= 0) {
            best = n;
            n = n->left;
        } else {
            n = n->right;
        }
    }
    return best;
}

/* Unlinks the smallest node of a subtree into *min. */
static avl_node *take_min(avl_node *n, avl_node **min)
{
    if (!n->left) {
        *min = n;
        /* The smallest node has no left child, so its right child takes its place. Its own links
           stay stale until delete overwrites them. */
        return n->right;
    }
    n->left = take_min(n->left, min);
    return rebalance(n);
}

static avl_node *delete(avl_tree *t, avl_node *n, const void *key, avl_node **gone)
{
    int c;
    if (!n)
        return NULL;
    c = t->cmp(key, n->key);
    if (c < 0) {
        n->left = delete(t, n->left, key, gone);
    } else if (c > 0) {
        n->right = delete(t, n->right, key, gone);
    } else {
        avl_node *succ;
        *gone = n;
        if (!n->left || !n->right)
            return n->left ? n->left : n->right;
        /* The successor node itself is relinked into n's place, not its contents copied. It must
           be taken out first, because that may change n->right, which succ then adopts. */
        n->right = take_min(n->right, &succ);
        succ->left = n->left;
        succ->right = n->right;
        return rebalance(succ);
    }
    return rebalance(n);
}

/* Returns 0 for an unknown key and leaves both outputs untouched. Otherwise only the node is
   freed; the key and value go to the caller, who may pass NULL for either. */
int avl_delete(avl_tree *t, const void *key, void **old_key, void **old_value)
{
    avl_node *gone = NULL;
    t->root = delete(t, t->root, key, &gone);
    if (!gone)
        return 0;
    if (old_key)
        *old_key = gone->key;
    if (old_value)
        *old_value = gone->value;
    free(gone);
    t->count--;
    return 1;
}

/* Visits keys in ascending order and stops at the first nonzero result, which it returns. fn must
   not insert or delete, since n->right is read after it returns. */
static int walk(const avl_node *n, int (*fn)(void *, void *, void *), void *ctx)
{
    int r;
    if (!n)
        return 0;
    if ((r = walk(n->left, fn, ctx)) != 0)
        return r;
    if ((r = fn(n->key, n->value, ctx)) != 0)
        return r;
    return walk(n->right, fn, ctx);
}

int avl_walk(const avl_tree *t, int (*fn)(void *key, void *value, void *ctx), void *ctx)
{
    return walk(t->root, fn, ctx);
}

/* Height of a valid subtree, or -1 if ordering, heights or balance are
   broken anywhere in it. */
static int check(const avl_tree *t, const avl_node *n, const void *lo, const void *hi)
{
    int hl, hr;
    if (!n)
        return 0;
    /* Both bounds are exclusive, so a duplicate key fails too; NULL means no bound on that side. */
    if ((lo && t->cmp(n->key, lo) <= 0) || (hi && t->cmp(n->key, hi) >= 0))
        return -1;
    hl = check(t, n->left, lo, n->key);
    hr = check(t, n->right, n->key, hi);
    if (hl < 0 || hr < 0 || hl - hr > 1 || hr - hl > 1)
        return -1;
    if (n->height != (hl > hr ? hl : hr) + 1)
        return -1;
    return n->height;
}

int avl_check(const avl_tree *t)
{
    return check(t, t->root, NULL, NULL) >= 0;
}
