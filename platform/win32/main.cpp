// Entry point of the Windows launcher, the windowed program and the console
// variant alike.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "launcher/launch.h"
#include "platform/win32/variant.h"

// The build defines LAUNCHER_CONSOLE_VARIANT for the console variant.
#ifdef LAUNCHER_CONSOLE_VARIANT
const bool hostMessagesToStandardError = true;
#else
const bool hostMessagesToStandardError = false;
#endif

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Texts are in the system's code page, as its default locale says.
    SetThreadLocale(GetSystemDefaultLCID());
    // Neither stream holds text back (the C library buffers both when they
    // are files or pipes): each line reaches its stream as it is written,
    // so that with both streams in one file or pipe (>log 2>&1) the lines
    // stand in the order of events. Each stream's own bytes are the same
    // as buffered.
    setvbuf(stdout, NULL, _IONBF, 0);
    setvbuf(stderr, NULL, _IONBF, 0);
    return RunLauncher(__argc, __argv);
}
