// Memory: the allocation that never fails, and the one way every list of
// the launcher and the pack command grows. The lowest layer: it uses the C
// library alone, and everything else, the hosts included, uses it.
#ifndef MEMORY_H
#define MEMORY_H

#include <stddef.h>

// A block from malloc; never NULL. When memory runs out it reports
// "malloc" through perror and ends the process with status 1.
void* AllocOrExit(size_t size);

// The capacity a list of capacity items grows to so that it holds needed
// items: first when it has none yet, then doubled until needed fits.
// Needs that no doubling can reach (past limit items) end the process as
// running out of memory does.
size_t GrownCapacity(size_t capacity, size_t needed, size_t first, size_t limit);

// A block of capacity items of itemSize bytes holding the used items of
// block, which is freed (block may be NULL when used is 0).
void* MoveItems(void* block, size_t itemSize, size_t used, size_t capacity);

// Sets the size bytes at item to zero.
void ClearItem(void* item, size_t size);

// Frees a block of items (NULL is no block).
void FreeItems(void* items);

// Makes *items, which holds used items in room for *capacity, hold at least
// needed items: the list's first capacity is first, and it doubles from
// there, so that appending one item at a time stays linear. Items may move;
// pointers into the list are stale afterwards. Count is the list's own
// counting type (int or size_t); a capacity that type cannot count ends
// the process as running out of memory does.
template <typename T, typename Count>
void GrowItems(T** items, Count used, Count needed, Count* capacity, Count first) {
    if (needed <= *capacity) return;
    size_t limit = (size_t)-1 / sizeof(T);
    Count most = (Count)-1 > 0 ? (Count)-1 : (Count)(((unsigned long long)1 << (8 * sizeof(Count) - 1)) - 1);
    if ((unsigned long long)most < limit) limit = (size_t)most;
    size_t grown = GrownCapacity((size_t)*capacity, (size_t)needed, (size_t)first, limit);
    *items = (T*)MoveItems(*items, sizeof(T), (size_t)used, grown);
    *capacity = (Count)grown;
}

// A list of items of type T that grows through GrowItems (8 items first,
// then doubling). Start from {NULL, 0, 0}.
template <typename T>
struct ItemList {
    T* items;
    size_t count;
    size_t capacity;
};

// Appends one zeroed item to list and returns it; pointers to the list's
// items are stale afterwards.
template <typename T>
T* AppendNewItem(ItemList<T>* list) {
    GrowItems(&list->items, list->count, list->count + 1, &list->capacity, (size_t)8);
    T* item = &list->items[list->count++];
    ClearItem(item, sizeof *item);
    return item;
}

// Frees the list's array (not what its items point to); the list is then
// {NULL, 0, 0}.
template <typename T>
void FreeItemList(ItemList<T>* list) {
    FreeItems(list->items);
    list->items = NULL;
    list->count = 0;
    list->capacity = 0;
}

#endif
