// The entry point of the launcher on every host: the host prepares the
// process, then one launch runs.
#include <stdio.h>

#include "launcher/launch.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    HostStartProcess();
    // Neither stream holds text back (the C library buffers both when they
    // are files or pipes): each line reaches its stream as it is written,
    // so that with both streams in one file or pipe (>log 2>&1) the lines
    // stand in the order of events. Each stream's own bytes are the same
    // as buffered.
    setvbuf(stdout, NULL, _IONBF, 0);
    setvbuf(stderr, NULL, _IONBF, 0);
    return RunLauncher(argc, argv);
}
