// The allocation that never fails, and the growth of lists.
#include "base/memory.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void* AllocOrExit(size_t size) {
    void* block = malloc(size != 0 ? size : 1);
    if (block == NULL) {
        perror("malloc");
        exit(1);
    }
    return block;
}

// A request no memory could hold ends the launch as a failed malloc does.
[[noreturn]] static void OutOfRoom(void) {
    errno = ENOMEM;
    perror("malloc");
    exit(1);
}

size_t GrownCapacity(size_t capacity, size_t needed, size_t first, size_t limit) {
    if (needed > limit) OutOfRoom();
    size_t grown = capacity != 0 ? capacity : first;
    while (grown < needed) grown = grown > limit / 2 ? limit : grown * 2;
    return grown;
}

void* MoveItems(void* block, size_t itemSize, size_t used, size_t capacity) {
    void* moved = AllocOrExit(itemSize * capacity);
    if (used != 0) memcpy(moved, block, itemSize * used);
    free(block);
    return moved;
}

void ClearItem(void* item, size_t size) {
    memset(item, 0, size);
}

void FreeItems(void* items) {
    free(items);
}
