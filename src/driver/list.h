// Singly linked lists of strings and the node pool behind them.
#pragma once

struct list {
    const char* item;
    list* next;
};

list* add_list(list* a, list* b);
list* add_item(list* l, const char* s);
list* insert_item(const char* s, list* l);
list* make_list(const char* s);
void free_list(list* l);
