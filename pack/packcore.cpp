// What the parts of the pack command share.
#include "pack/packcore.h"

#include <stdarg.h>
#include <stdlib.h>

// Keeps the latest failure message as one owned heap string, and handles UTF-16 text as two-byte
// units.
char* packError;

bool PackFail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = FormatTextList(format, args);
    va_end(args);
    // Freed only after formatting, so an argument may point into the old message.
    free(packError);
    packError = text;
    return false;
}

size_t Utf16Length(const Utf16Text* text) {
    return text->units.length / 2;
}

void AppendAsciiUtf16(ByteBuffer* units, const char* ascii) {
    // Without the unsigned char cast, a negative char would sign-extend to 0xFFxx.
    for (const char* c = ascii; *c != '\0'; c++) AppendLe16(units, (uint16_t)(unsigned char)*c);
}
