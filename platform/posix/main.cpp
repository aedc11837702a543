// Entry point of the POSIX launcher.
#include <locale.h>

#include "launcher/launch.h"

int main(int argc, char** argv) {
    // Texts are in the system's character set, as the user's locale says.
    setlocale(LC_ALL, "");
    return RunLauncher(argc, argv);
}
