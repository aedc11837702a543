// Reading the arguments of an argument file from its bytes.
#include "vmstart/argfile.h"

#include <stdlib.h>
#include <string.h>

#include "base/text.h"

static bool IsFileSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

static bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// The position of the line end at or after position, or length.
static size_t FindLineEnd(const char* bytes, size_t length, size_t position) {
    while (position < length && !IsLineEnd(bytes[position])) position++;
    return position;
}

// The byte an escape inside quotes stands for.
static char EscapedByte(char c) {
    switch (c) {
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'f': return '\f';
        default: return c;
    }
}

// Appends the quoted part that begins at position (just after its opening
// quote) to argument. Returns the position after the closing quote, the
// position of the line end that ends the part unclosed, or length.
static size_t ReadQuotedPart(const char* bytes, size_t length, size_t position, char quote,
                             TextBuffer* argument) {
    while (position < length) {
        char c = bytes[position];
        if (c == quote) return position + 1;
        if (IsLineEnd(c)) return position;
        if (c != '\\') {
            // The plain bytes up to the next one that means something go at once.
            size_t end = position + 1;
            while (end < length && bytes[end] != quote && bytes[end] != '\\' && !IsLineEnd(bytes[end]))
                end++;
            AppendText(argument, bytes + position, end - position);
            position = end;
        } else if (position + 1 == length) {
            return length;
        } else if (IsLineEnd(bytes[position + 1])) {
            position += 2;
            while (position < length && IsFileSpace(bytes[position])) position++;
        } else {
            AppendChar(argument, EscapedByte(bytes[position + 1]));
            position += 2;
        }
    }
    return length;
}

// Appends a copy of the argument built so far, even an empty one.
static void EndArgument(ArgList* args, const TextBuffer* argument) {
    AppendArg(args, CopyTextPart(argument->text != NULL ? argument->text : "", argument->length));
}

bool ParseArgumentFile(const char* bytes, size_t length, ArgList* args) {
    if (length != 0 && memchr(bytes, '\0', length) != NULL) return false;
    TextBuffer argument = {NULL, 0, 0};
    bool inArgument = false;
    size_t position = 0;
    while (position < length) {
        char c = bytes[position];
        if (IsFileSpace(c) || c == '#') {
            if (inArgument) EndArgument(args, &argument);
            inArgument = false;
            position = c == '#' ? FindLineEnd(bytes, length, position) : position + 1;
            continue;
        }
        if (!inArgument) {
            inArgument = true;
            argument.length = 0;
        }
        if (c == '"' || c == '\'') {
            position = ReadQuotedPart(bytes, length, position + 1, c, &argument);
        } else {
            size_t end = position + 1;
            while (end < length && !IsFileSpace(bytes[end]) && bytes[end] != '#' && bytes[end] != '"' &&
                   bytes[end] != '\'')
                end++;
            AppendText(&argument, bytes + position, end - position);
            position = end;
        }
    }
    if (inArgument) EndArgument(args, &argument);
    free(argument.text);
    return true;
}
