// VM startup: the launcher's options turned into the VM option list, and
// the VM library loaded and the VM created from that list.
#ifndef VMSTART_H
#define VMSTART_H

#include "platform/jvm.h"

// The VM option list, in the order the options were appended. The list
// owns its array, not the option texts.
extern JavaVMOption* vmOptions;
extern int vmOptionCount;
extern int vmOptionCapacity;

// Set by "-version" and "-showversion".
extern bool versionOnly;
extern bool versionAndRun;

// Set by --version and --show-version (Java 9 and later): the report goes
// to standard output, and --show-version writes no line feed of its own.
extern bool versionToStandardOutput;

// The module to run, "<module>[/<mainclass>]" as -m, --module or --module=
// gave it (borrowed from the argument vector); NULL when none was named.
extern const char* moduleToRun;

// The two entry points resolved from the VM library.
struct VmEntryPoints {
    CreateJavaVMFunction createVm;
    GetDefaultJavaVMInitArgsFunction getDefaultArgs;
};

// Appends one option; the text itself is stored, not a copy.
void AppendVmOption(char* optionString, void* extraInfo);

// Appends "-Djava.class.path=" followed by path.
void AddClassPathOption(const char* path);

// Appends "-Dsun.java.command=" with the class or jar and the application
// arguments; nothing when neither a class nor a jar was named.
// The command property's text before its value, and what the last
// AddCommandProperty put in it: the class or jar (borrowed from the
// argument vector) and the number of application arguments after it.
extern const char* const commandPropertyPrefix;
extern const char* commandPropertyName;
extern int commandPropertyArguments;

void AddCommandProperty(const char* className, const char* jarFile, int appArgc,
                        char** appArgv);

// Parses the launcher options (argv without the program name). True: go on
// and create the VM, argc/argv are then the application arguments and at
// most one of *jarFile, *className is set. False: end the launch with
// *exitStatus, which an option such as -help has already answered.
bool ParseLauncherOptions(int* argc, char*** argv, char** jarFile, char** className,
                          int* exitStatus);

// Loads the VM library and resolves both entry points. On failure the
// message box has been shown.
bool LoadJavaVM(const char* vmLibraryPath, VmEntryPoints* entryPoints);

// Creates the VM from the option list, then releases the list's array.
bool InitializeJVM(JavaVM** vm, JNIEnv** env, const VmEntryPoints* entryPoints);

#endif
