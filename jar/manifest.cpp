// Looking up attributes in the main section of a jar's manifest.
#include "jar/manifest.h"

#include <stdlib.h>
#include <string.h>

#include "base/text.h"

// The longest attribute name a manifest may hold.
enum { maxAttributeNameLength = 70 };

static bool IsAlphanumeric(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

static char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

// The length of the attribute name that begins line (lineLength bytes)
// when the line is an attribute, with ": " after the name; 0 otherwise.
static size_t AttributeNameLength(const char* line, size_t lineLength) {
    if (lineLength == 0 || !IsAlphanumeric(line[0])) return 0;
    size_t length = 1;
    while (length < lineLength && (IsAlphanumeric(line[length]) || line[length] == '-' || line[length] == '_'))
        length++;
    if (length > maxAttributeNameLength || length + 1 >= lineLength || line[length] != ':' ||
        line[length + 1] != ' ')
        return 0;
    return length;
}

// The length of the line that begins line (available bytes): the bytes
// before its CR or LF.
static size_t LineLength(const char* line, size_t available) {
    const char* end = line + available;
    const char* p = line;
    // Most bytes are above CR: one comparison tells.
    while (p < end && ((unsigned char)*p > '\r' || (*p != '\n' && *p != '\r'))) p++;
    return (size_t)(p - line);
}

static bool SameName(const char* a, size_t length, const char* name) {
    for (size_t i = 0; i < length; i++) {
        if (name[i] == '\0' || LowerAscii(a[i]) != LowerAscii(name[i])) return false;
    }
    return name[length] == '\0';
}

// Keeps the value collected so far as the answer, unless it holds a NUL.
static void KeepValue(const TextBuffer* value, char** answer) {
    if (memchr(value->text, '\0', value->length) != NULL) return;
    free(*answer);
    *answer = CopyTextPart(value->text, value->length);
}

char* FindManifestAttribute(const char* text, size_t length, const char* name) {
    if (length != 0 && text[length - 1] == 0x1A) length--;
    char* answer = NULL;
    TextBuffer value = {NULL, 0, 0};
    bool collecting = false;  // the lines being read belong to an attribute of that name
    size_t position = 0;
    while (position < length) {
        const char* line = text + position;
        size_t lineLength = LineLength(line, length - position);
        position += lineLength;
        if (position < length) {
            bool crlf = text[position] == '\r' && position + 1 < length && text[position + 1] == '\n';
            position += crlf ? 2 : 1;
        }
        if (lineLength == 0) break;
        if (line[0] == ' ') {
            if (collecting) AppendText(&value, line + 1, lineLength - 1);
            continue;
        }
        if (collecting) KeepValue(&value, &answer);
        size_t nameLength = AttributeNameLength(line, lineLength);
        collecting = nameLength != 0 && SameName(line, nameLength, name);
        if (collecting) {
            value.length = 0;
            AppendText(&value, line + nameLength + 2, lineLength - nameLength - 2);
        }
    }
    if (collecting) KeepValue(&value, &answer);
    free(value.text);
    return answer;
}
