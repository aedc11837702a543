// The argument list of the Java 9 command-line readers.
#include "services/arglist.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/memory.h"

// Room for at least one more text and the NULL after it; the array starts
// at 8 slots.
static void GrowArgList(ArgList* args) {
    if (args->capacity >= INT_MAX) {
        // More texts than an int counts: no memory could hold their array.
        fputs("malloc: too many arguments\n", stderr);
        exit(1);
    }
    GrowItems(&args->items, args->count, args->count + 2, &args->capacity, 8);
}

void AppendArg(ArgList* args, char* text) {
    if (args->count + 1 >= args->capacity) GrowArgList(args);
    args->items[args->count++] = text;
    args->items[args->count] = NULL;
}

void TruncateArgList(ArgList* args, int count) {
    while (args->count > count) {
        args->count--;
        free(args->items[args->count]);
        args->items[args->count] = NULL;
    }
}

void FreeArgList(ArgList* args) {
    TruncateArgList(args, 0);
    free(args->items);
    args->items = NULL;
    args->capacity = 0;
}
