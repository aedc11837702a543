// The argument list of the Java 9 command-line readers.
#include "vmstart/arglist.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "launcher/report.h"

// Room for at least one more text and the NULL after it.
static void GrowArgList(ArgList* args) {
    if (args->capacity >= INT_MAX) {
        // More texts than an int counts: no memory could hold their array.
        fputs("malloc: too many arguments\n", stderr);
        exit(1);
    }
    int capacity = args->capacity == 0          ? 8
                   : args->capacity > INT_MAX / 2 ? INT_MAX
                                                  : args->capacity * 2;
    char** items = (char**)AllocOrExit(sizeof(char*) * (size_t)capacity);
    if (args->count != 0) memcpy(items, args->items, sizeof(char*) * (size_t)args->count);
    free(args->items);
    args->items = items;
    args->capacity = capacity;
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
