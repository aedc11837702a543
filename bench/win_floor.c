/* The floor for the Windows launcher under Wine: a console program that
 * only loads a VM library with LoadLibrary, calls its JNI_CreateJavaVM with
 * the given options and then the VM's DestroyJavaVM.
 *
 * usage: win_floor.exe <jvm.dll path> <VM option>...
 *
 * The JNI types are declared here, as far as this program needs them,
 * with the __stdcall convention of the 32-bit Windows JNI (64-bit Windows
 * has one calling convention, and the compiler ignores __stdcall there).
 * Built for either architecture: win_floor.exe and win_floor64.exe.
 *
 * Built with FLOOR_WITH_LAUNCHER_IMPORTS (and -mwindows) it also imports
 * USER32 and ADVAPI32, as launcher.exe does, without calling them: the same
 * floor with the launcher's imports and subsystem, to tell what those cost
 * under Wine apart from the launcher's own work. */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

typedef struct {
    char* optionString;
    void* extraInfo;
} FloorVmOption;

typedef struct {
    long version;
    long nOptions;
    FloorVmOption* options;
    unsigned char ignoreUnrecognized;
} FloorVmInitArgs;

typedef struct FloorInvokeInterface FloorInvokeInterface;
typedef const FloorInvokeInterface* FloorJavaVM;
struct FloorInvokeInterface {
    void* reserved0;
    void* reserved1;
    void* reserved2;
    long(__stdcall* DestroyJavaVM)(FloorJavaVM* vm);
};

typedef long(__stdcall* FloorCreate)(FloorJavaVM** vm, void** env, void* args);

#ifdef FLOOR_WITH_LAUNCHER_IMPORTS
void* volatile floorImports[] = {(void*)MessageBoxA, (void*)RegOpenKeyExA};
#endif

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: win_floor <jvm.dll> <VM option>...\n");
        return 2;
    }
    HMODULE library = LoadLibraryA(argv[1]);
    if (library == NULL) {
        fprintf(stderr, "win_floor: cannot load %s\n", argv[1]);
        return 1;
    }
    FloorCreate create = (FloorCreate)(void*)GetProcAddress(library, "JNI_CreateJavaVM");
    if (create == NULL) return 1;
    int count = argc - 2;
    FloorVmOption* options = calloc((size_t)count + 1, sizeof(FloorVmOption));
    for (int i = 0; i < count; i++) options[i].optionString = argv[2 + i];
    FloorVmInitArgs args = {0x00010002, count, options, 0};
    FloorJavaVM* vm = NULL;
    void* env = NULL;
    if (create(&vm, &env, &args) != 0) {
        fprintf(stderr, "win_floor: create failed\n");
        return 1;
    }
    (*vm)->DestroyJavaVM(vm);
    return 0;
}
