// Telling a signed plain launcher from one with a jar appended: a
// code-signing tool appends the certificate table to the file and names it
// in the security directory of the PE headers.
#include "base/signature.h"

#include "base/peheaders.h"

// The security directory's index among the data directories.
enum { securityDirectory = 4 };

bool UnsignedImageSize(const ByteSource* source, uint64_t fileSize, uint64_t* unsignedSize) {
    PeHeaders headers;
    ReadPeHeaders(source, &headers);
    if (headers.step != peHeadersWhole || headers.directoryCount <= securityDirectory) return false;
    uint8_t security[8];
    if (!ReadSourceExactly(source, headers.directoriesOffset + securityDirectory * 8, security, sizeof security))
        return false;
    uint64_t offset = ReadLe32(security);
    uint64_t size = ReadLe32(security + 4);
    if (size < 8 || offset + size != fileSize) return false;
    // The file must truly end there (the size known may be its low 32 bits).
    uint8_t beyond;
    if (source->readAt(source->context, fileSize, &beyond, 1) != 0) return false;
    for (uint64_t at = 0; at < size;) {
        uint8_t head[8];
        if (size - at < 8 || !ReadSourceExactly(source, offset + at, head, sizeof head)) return false;
        uint64_t length = ReadLe32(head);
        if (length < 8 || length > size - at) return false;
        at += (length + 7) & ~(uint64_t)7;
    }
    *unsignedSize = offset;
    return true;
}
