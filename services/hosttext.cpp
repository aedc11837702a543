// A text the host gives by filling a buffer.
#include "services/hosttext.h"

#include <stdlib.h>

#include "base/memory.h"

char* QueryHostText(size_t (*query)(char* buffer, size_t size)) {
    for (size_t size = 260;; size *= 2) {
        char* buffer = (char*)AllocOrExit(size);
        size_t length = query(buffer, size);
        if (length == 0) {
            buffer[0] = '\0';
            return buffer;
        }
        if (length < size) return buffer;
        free(buffer);
    }
}
