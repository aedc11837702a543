// A text the host gives by filling a buffer the caller sizes (the
// executable's path): asked again with a larger buffer until it fits.
#ifndef HOSTTEXT_H
#define HOSTTEXT_H

#include <stddef.h>

// Asks a host query that fills a buffer (as HostExecutablePath does) with
// ever larger buffers until the answer fits. Returns the text, or an empty
// text when the host cannot answer.
char* QueryHostText(size_t (*query)(char* buffer, size_t size));

#endif
