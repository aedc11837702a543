// Lists of argument texts: the argument vector a launch rewrites stage by
// stage, and a growable list that owns its texts, filled by the readers of
// the Java 9 command line (argument files, JDK_JAVA_OPTIONS) and read like
// an argv.
#ifndef ARGLIST_H
#define ARGLIST_H

// An argument vector as the C start-up code gives one: count texts, then
// NULL. The vector borrows its array and its texts; each stage that
// rewrites it gives a new one.
struct ArgVector {
    int count;
    char** values;
};

// The texts in the order they were appended. The list owns the array and
// every text in it. Start from {NULL, 0, 0}.
struct ArgList {
    char** items;  // count texts, then NULL; NULL while nothing was appended
    int count;
    int capacity;  // slots of items, the terminating NULL's included
};

// Appends text, a NUL-terminated block made with AllocOrExit, which the list
// takes over. The array doubles as it fills, so that appends stay linear;
// items[count] stays NULL. A list holds fewer than INT_MAX texts: an append
// past that ends the process as running out of memory does.
void AppendArg(ArgList* args, char* text);

// Frees the texts after the first count (0 <= count <= args->count) and
// drops them from the list, which then reads as it did when it held count
// texts. The array is kept.
void TruncateArgList(ArgList* args, int count);

// Frees every text and the array; the list is then {NULL, 0, 0}.
void FreeArgList(ArgList* args);

#endif
