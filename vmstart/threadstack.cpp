// The stack of the application's thread, from the VM options' -Xss.
#include <stdint.h>
#include <string.h>

#include "vmstart/vmstart.h"

bool ParseStackSize(const char* text, uint64_t* bytes) {
    uint64_t value = 0;
    bool overflow = false;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        unsigned digit = (unsigned)(*p - '0');
        // Checked before the multiplication, which may wrap; the flag stays set, so the wrapped
        // value is never used.
        if (value > (UINT64_MAX - digit) / 10) overflow = true;
        value = value * 10 + digit;
    }
    // No digit was read, as in "" or "k"; *bytes is left unset.
    if (p == text) return false;
    int shift = 0;
    switch (*p) {
        case '\0': break;
        case 'k': case 'K': shift = 10; break;
        case 'm': case 'M': shift = 20; break;
        case 'g': case 'G': shift = 30; break;
        default: return false;
    }
    // Steps past the unit letter, which must end the text: "512k" gives 524288, "512kb" is
    // refused.
    if (shift != 0 && *++p != '\0') return false;
    if (value > (UINT64_MAX >> shift)) overflow = true;
    *bytes = overflow ? UINT64_MAX : value << shift;
    return true;
}

size_t ApplicationStackSize(const VmOptionList* list, size_t defaultSize, const char** option) {
    uint64_t size = 0;
    *option = NULL;
    for (int i = 0; i < list->count; i++) {
        const char* text = list->options[i].optionString;
        uint64_t given;
        // A later -Xss that does not parse leaves the earlier size standing, while a later -Xss0
        // cancels it.
        if (strncmp(text, "-Xss", 4) == 0 && ParseStackSize(text + 4, &given)) {
            size = given;
            *option = text;
        }
    }
    // -Xss0 asks for the default, as the VM reads it.
    if (size == 0) {
        *option = NULL;
        return defaultSize;
    }
    // *option still names the option here, though its size is not the one returned.
    if (size < leastApplicationStack) return leastApplicationStack;
    if (size > mostApplicationStack) return mostApplicationStack;
    return (size_t)size;
}
