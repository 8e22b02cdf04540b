// Singly linked lists of strings and the node pool behind them.
#include "driver/list.h"

#include <cstring>

#include "driver/utility.h"

namespace {

constexpr int block_nodes = 1000;
list* spare_lists = nullptr;
list* free_objs = nullptr;
int no_free = 0;

// Appending walks to the end of a list; a few remembered (head, tail) pairs
// make repeated appends to the same lists linear. A remembered tail is always
// a node of its head's list (nodes only leave a list through free_list, which
// forgets everything), so walking on from it finds the true end.
constexpr int tail_slots = 8;
struct tail_entry {
    list* head;
    list* tail;
};
tail_entry tails[tail_slots];
int next_slot = 0;

tail_entry* find_tail(list* head) {
    for (tail_entry& e : tails)
        if (e.head == head) return &e;
    return nullptr;
}

list* last_node(list* head) {
    tail_entry* e = find_tail(head);
    list* p = e ? e->tail : head;
    while (p->next) p = p->next;
    return p;
}

void remember_tail(list* head, list* tail) {
    tail_entry* e = find_tail(head);
    if (!e) {
        e = &tails[next_slot];
        next_slot = (next_slot + 1) % tail_slots;
        e->head = head;
    }
    e->tail = tail;
}

list* new_list() {
    if (spare_lists) {
        list* p = spare_lists;
        spare_lists = p->next;
        return p;
    }
    if (no_free == 0) {
        free_objs = static_cast<list*>(xalloc(block_nodes * sizeof(list)));
        no_free = block_nodes;
    }
    return &free_objs[--no_free];
}

}  // namespace

list* add_list(list* a, list* b) {
    if (!a) return b;
    if (!b) return a;
    list* tail = last_node(a);
    tail->next = b;
    remember_tail(a, tail);
    return a;
}

list* add_item(list* l, const char* s) {
    list* p = new_list();
    p->item = s;
    p->next = nullptr;
    if (!l) return p;
    last_node(l)->next = p;
    remember_tail(l, p);
    return l;
}

list* insert_item(const char* s, list* l) {
    list* p = new_list();
    p->item = s;
    p->next = l;
    return p;
}

list* make_list(const char* s) {
    char* copy = string_copy(s);
    list* words = nullptr;
    list* tail = nullptr;  // built here, so the remembered tails stay for the settings
    for (char* p = copy; *p;) {
        if (*p == ' ' || *p == '\t') {
            *p++ = 0;
            continue;
        }
        list* node = insert_item(p, nullptr);
        if (tail)
            tail->next = node;
        else
            words = node;
        tail = node;
        while (*p && *p != ' ' && *p != '\t') ++p;
    }
    return words;
}

void free_list(list* l) {
    if (!l) return;
    // Forget only what the freed nodes were remembered as.
    list* tail = l;
    for (list* p = l;; p = p->next) {
        for (tail_entry& e : tails)
            if (e.head == p || e.tail == p) e = {nullptr, nullptr};
        if (!p->next) {
            tail = p;
            break;
        }
    }
    tail->next = spare_lists;
    spare_lists = l;
}
