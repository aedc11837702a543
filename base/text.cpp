// Copies, formatting and growing texts.
#include "base/text.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/memory.h"

char* CopyText(const char* text) {
    return CopyTextPart(text, strlen(text));
}

// The text needs no terminator of its own, and NUL bytes within length are copied like others. The
// caller frees the copy.
char* CopyTextPart(const char* text, size_t length) {
    char* copy = (char*)AllocOrExit(length + 1);
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Formats twice, first to measure and then to write; each pass needs its own copy of args because
// vsnprintf uses a va_list up.
char* FormatTextList(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(NULL, 0, format, measure);
    va_end(measure);
    // A negative result means the formatting failed; the cast to size_t below would wrap it.
    if (length < 0) length = 0;
    char* text = (char*)AllocOrExit((size_t)length + 1);
    va_list write;
    va_copy(write, args);
    vsnprintf(text, (size_t)length + 1, format, write);
    va_end(write);
    return text;
}

char* FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = FormatTextList(format, args);
    va_end(args);
    return text;
}

// The text must not point into the buffer itself, since growing may free the old block before the
// copy. Appending nothing to an empty buffer still gives it a terminated text.
void AppendText(TextBuffer* buffer, const char* text, size_t length) {
    // Room for the text and the terminator; a text starts at 64 bytes.
    GrowItems(&buffer->text, buffer->length, buffer->length + length + 1, &buffer->capacity, (size_t)64);
    memcpy(buffer->text + buffer->length, text, length);
    buffer->length += length;
    // The terminator is not counted in length, so the next append overwrites it.
    buffer->text[buffer->length] = '\0';
}

void AppendChar(TextBuffer* buffer, char c) {
    AppendText(buffer, &c, 1);
}

// The text is formatted into a block of its own before the buffer grows, so the arguments may
// point into the buffer.
void AppendFormat(TextBuffer* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = FormatTextList(format, args);
    va_end(args);
    AppendText(buffer, text, strlen(text));
    free(text);
}

const char* LastOf(const char* text, const char* characters) {
    const char* last = NULL;
    // Stopping before the terminator matters: strchr would find a NUL in any set of characters.
    for (const char* c = text; *c != '\0'; c++)
        if (strchr(characters, *c) != NULL) last = c;
    return last;
}

// A path that ends in a separator has an empty name.
const char* PathName(const char* path, const char* separators) {
    const char* last = LastOf(path, separators);
    return last != NULL ? last + 1 : path;
}

char* PathFolder(const char* path, const char* separators) {
    const char* last = LastOf(path, separators);
    return last != NULL ? CopyTextPart(path, (size_t)(last - path)) : NULL;
}

int CompareTextItems(const void* a, const void* b) {
    return strcmp(*(char* const*)a, *(char* const*)b);
}

// A text shorter than prefix differs at its terminator, where strncmp stops.
bool TextBegins(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Position starts at 0. For "a\n\nb" the calls give "a", an empty line and "b", moving position to
// 2, 3 and 4. A final line feed adds no empty line after it, and a carriage return stays in the
// line.
bool NextTextLine(const char* text, size_t length, size_t* position, const char** line, size_t* lineLength) {
    if (*position >= length) return false;
    const char* start = text + *position;
    const char* end = (const char*)memchr(start, '\n', length - *position);
    *line = start;
    *lineLength = end != NULL ? (size_t)(end - start) : length - *position;
    *position += *lineLength + (end != NULL ? 1 : 0);
    return true;
}

size_t CTextLength(const char* line, size_t lineLength) {
    // The search is bounded by lineLength because a line from NextTextLine is not terminated.
    const char* nul = (const char*)memchr(line, '\0', lineLength);
    return nul != NULL ? (size_t)(nul - line) : lineLength;
}
