// Texts: copies, formatting, a text that grows as it is appended to, and
// finding the last of some characters (a path's last separator). Pure over
// memory; the hosts use it too.
#ifndef TEXT_H
#define TEXT_H

#include <stdarg.h>
#include <stddef.h>

// A copy of text made with AllocOrExit.
char* CopyText(const char* text);

// A copy of the first length bytes of text, NUL-terminated.
char* CopyTextPart(const char* text, size_t length);

// A new text made with AllocOrExit from a printf format, as long as needed.
char* FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The same from a va_list, which it leaves unused (it works on copies).
char* FormatTextList(const char* format, va_list args);

// A text that grows as it is appended to; doubling keeps appends linear.
// Start from {NULL, 0, 0}.
struct TextBuffer {
    char* text;  // NUL-terminated once anything was appended; may be NULL
    size_t length;
    size_t capacity;
};

void AppendText(TextBuffer* buffer, const char* text, size_t length);
void AppendChar(TextBuffer* buffer, char c);

// Appends the text of a printf format.
void AppendFormat(TextBuffer* buffer, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Splits text of length bytes into lines. From *position, gives the next
// line: *line and *lineLength its bytes, the line feed that ends it left
// out, and moves *position past it. Returns false when nothing is left; a
// last line without a line feed still counts.
bool NextTextLine(const char* text, size_t length, size_t* position, const char** line, size_t* lineLength);

// The length of the line as C reads it: up to its first NUL byte.
size_t CTextLength(const char* line, size_t lineLength);

// The last byte of text that is one of characters, or NULL when text holds
// none of them (a path's last separator: LastOf(path, "\\")).
const char* LastOf(const char* text, const char* characters);

// A path's folder and name, split at its last separator, one of
// separators (HOST_FILE_SEPARATOR_TEXT, or HOST_FILE_SEPARATORS where both
// of Windows' count). Every reader of a path splits it here.

// The name of path: the text after its last separator, or all of path
// when it has none. It points into path.
const char* PathName(const char* path, const char* separators);

// The folder of path: a copy of the text before its last separator (an
// empty text when that is its first character); NULL when path has none.
char* PathFolder(const char* path, const char* separators);

// Orders two char* items (pointers to them, as qsort passes them) by the
// bytes of their texts.
int CompareTextItems(const void* a, const void* b);

// Whether text begins with prefix.
bool TextBegins(const char* text, const char* prefix);

#endif
