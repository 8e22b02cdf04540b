// Singly linked lists of strings and the node pool behind them.
#include "driver/list.h"

#include <cstring>
#include <unordered_map>

#include "driver/utility.h"

namespace {

constexpr int block_nodes = 1000;
list* spare_lists = nullptr;
list* free_objs = nullptr;
int no_free = 0;

// Appending walks to the end of a list; the remembered tail of every list
// appended to makes repeated appends to any number of lists linear. A
// remembered tail is always a node of its head's list (nodes only leave a
// list through free_list, which forgets them), so walking on from it finds
// the true end, and each node is walked over at most once per head.
std::unordered_map<list*, list*> tails;

list* last_node(list* head) {
    auto it = tails.find(head);
    list* p = it == tails.end() ? head : it->second;
    while (p->next) p = p->next;
    return p;
}

void remember_tail(list* head, list* tail) { tails[head] = tail; }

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
    // A freed node is forgotten as a head; as a tail it can only be
    // remembered for a head in the same list, which is freed too.
    list* tail = l;
    for (list* p = l; p; p = p->next) {
        if (!tails.empty()) tails.erase(p);
        tail = p;
    }
    tail->next = spare_lists;
    spare_lists = l;
}
