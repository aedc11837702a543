// Entry point of the pack command, launcher-pack: one line on the standard
// error stream and status 1 for bad input (2 for a wrong command line),
// nothing written then.
#include <stdio.h>

#include "pack/pack.h"
#include "pack/packcore.h"

int main(int argc, char** argv) {
    PackRequest request;
    bool usageError = false;
    if (!ParsePackArguments(argc - 1, argv + 1, &request, &usageError)) {
        fprintf(stderr, "launcher-pack: %s\n", packError);
        return usageError ? 2 : 1;
    }
    if (request.help) {
        fputs(packUsage, stdout);
        return 0;
    }
    if (!Pack(&request)) {
        fprintf(stderr, "launcher-pack: %s\n", packError);
        return 1;
    }
    return 0;
}
