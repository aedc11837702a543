// Entry point of the POSIX launcher.
#include <locale.h>
#include <stdio.h>

#include "launcher/launch.h"

int main(int argc, char** argv) {
    // Texts are in the system's character set, as the user's locale says.
    setlocale(LC_ALL, "");
    // Neither stream holds text back: each line reaches its stream as it is
    // written, so that with both streams in one file or pipe (>log 2>&1)
    // the lines stand in the order of events. Each stream's own bytes are
    // the same as buffered.
    setvbuf(stdout, NULL, _IONBF, 0);
    setvbuf(stderr, NULL, _IONBF, 0);
    return RunLauncher(argc, argv);
}
