// What both hosts read the same way over their own file services: a file
// as a byte source, and a whole file in memory.
#include <stdlib.h>

#include "platform/host.h"

static size_t ReadHostFileAt(void* file, uint64_t offset, void* buffer, size_t count) {
    return HostReadFileAt((HostFile*)file, offset, buffer, count);
}

ByteSource HostFileSource(HostFile* file) {
    ByteSource source = {HostFileLength(file), ReadHostFileAt, file};
    return source;
}

// One more byte than the limit is asked for, to tell a file of exactly the
// limit from a longer one.
static size_t NextChunk(uint64_t read, uint64_t limit, size_t chunk) {
    uint64_t left = limit - read;
    return left < chunk ? (size_t)left + 1 : chunk;
}

HostReadResult HostReadWholeFile(const char* path, HostFileForm form, uint64_t limit, HostLimitRule rule,
                                 ByteBuffer* contents) {
    HostFile* file = form == hostBytes ? HostOpenFile(path) : NULL;
    HostTextFile* text = form == hostText ? HostOpenTextFile(path) : NULL;
    if (file == NULL && text == NULL) return hostReadNotOpened;
    size_t start = contents->length;
    uint8_t chunk[65536];
    HostReadResult result = hostReadWhole;
    for (uint64_t read = 0;;) {
        size_t wanted = NextChunk(read, limit, sizeof chunk);
        size_t count = file != NULL ? HostReadFileAt(file, read, chunk, wanted)
                                    : HostReadText(text, (char*)chunk, wanted);
        if (count == 0) break;
        if (read + count > limit) {
            AppendBytes(contents, chunk, (size_t)(limit - read));
            result = rule == hostLimitCuts ? hostReadCut : hostReadTooLarge;
            break;
        }
        AppendBytes(contents, chunk, count);
        read += count;
    }
    if (file != NULL) HostCloseFile(file);
    if (text != NULL) HostCloseTextFile(text);
    if (result == hostReadTooLarge) contents->length = start;
    // The NUL behind the bytes, which the length does not count.
    AppendZeros(contents, 1);
    contents->length--;
    return result;
}
