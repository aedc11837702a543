// Entry point of the Windows launcher, a windowed program.
#include <windows.h>

#include <stdlib.h>

#include "launcher/launch.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Texts are in the system's code page, as its default locale says.
    SetThreadLocale(GetSystemDefaultLCID());
    return RunLauncher(__argc, __argv);
}
