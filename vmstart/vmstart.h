// VM startup: the VM chosen and its library found, the launcher's options
// turned into the VM option list, and the VM library loaded and the VM
// created from that list.
#ifndef VMSTART_H
#define VMSTART_H

#include <stddef.h>
#include <stdint.h>

#include "help/help.h"
#include "platform/jvm.h"
#include "runtime/release.h"
#include "runtime/runtime.h"
#include "services/arglist.h"

// ---- VM selection -----------------------------------------------------

// What the VM selection makes of the arguments: the VM type chosen and the
// vector without the VM-selecting options.
struct VmSelection {
    const char* vmType;
    ArgVector args;
};

// Takes the VM-selecting options out of args (argv[0] first) and chooses
// the VM type: the last one selected, else alternateVm (the environment's
// JDK_ALTERNATE_VM, NULL when unset), else the table's default; modern
// says whether the Java 9 forms count. Ends the process on an alias it
// cannot resolve or a VM marked ERROR.
VmSelection SelectVmType(const VmTable* table, ArgVector args, const char* alternateVm, bool modern);

// Forms the VM library's path for the type into *path and returns whether
// anything exists there.
bool MakeJvmLibraryPath(const char* jreHome, const char* vmType, char** path);

// ---- The VM option list -----------------------------------------------

// The VM option list, in the order the options were appended. The list
// owns its array, not the option texts. Start from all zeros.
struct VmOptionList {
    JavaVMOption* options;
    int count;
    int capacity;
    // What the command property holds: the class, jar or module (borrowed)
    // and the number of application arguments after it, for the launch
    // log, which counts them without writing them.
    const char* commandName;
    int commandArguments;
    // How many class-path options were appended, and where the first one
    // stands.
    int classPathOptions;
    int firstClassPathOption;
};

// Appends one option; the text itself is stored, not a copy.
void AppendVmOption(VmOptionList* list, char* optionString, void* extraInfo);

// Appends "-Djava.class.path=" followed by path.
void AddClassPathOption(VmOptionList* list, const char* path);

// Puts optionString (stored, not copied) in the place of the first
// class-path option; nothing when the list has none.
void ReplaceFirstClassPathOption(VmOptionList* list, const char* optionString);

// The text of the first option for a module run that has no class path of
// its own: java's class path is then empty, not the current directory.
extern const char* const moduleRunClassPathOption;

// The command property's text before its value.
extern const char* const commandPropertyPrefix;

// What the launch asks of the class-data cache.
enum ClassDataRequest {
    classDataNotAsked,  // no --class-data-cache
    classDataKept,      // --class-data-cache
    classDataCleared    // --class-data-cache=clear
};

// What the launcher options name to run, the version report they ask for
// and the class-data cache's option.
struct LaunchTarget {
    char* jarFile;       // -jar's jar (borrowed from the argument vector), or NULL
    char* className;     // the class named, or NULL
    const char* module;  // "<module>[/<mainclass>]" of -m, --module or --module=, or NULL
    bool versionOnly;    // -version, --version
    bool versionAndRun;  // -showversion, --show-version
    bool versionToStandardOutput;  // --version, --show-version: the report on standard output
    // --class-data-cache[=clear]: a launcher option only on a runtime whose
    // release file gives its Java version, else an option for the VM.
    ClassDataRequest classData;
};

// Appends "-Dsun.java.command=" with the class, jar or module of target and
// the application arguments; nothing when none was named.
void AddCommandProperty(VmOptionList* list, const LaunchTarget* target, ArgVector appArgs);

// Parses the launcher options of args (without the program's name) into
// the option list, on the runtime and with the names facts gives. True: go
// on and create the VM; *target says what to run and *appArgs holds the
// application's arguments. False: end the launch with *exitStatus, which
// an option such as -help has already answered, or, when *missingValue is
// not NULL, with that message for an option without its value, which the
// usage text follows.
bool ParseLauncherOptions(ArgVector args, const LaunchFacts* facts, VmOptionList* list, LaunchTarget* target,
                          ArgVector* appArgs, int* exitStatus, const char** missingValue);

// ---- The Java 9 command line ----------------------------------------------

// A new vector (argv[0] first, the texts copies) with the options of
// javaOptions (the environment's JDK_JAVA_OPTIONS, NULL when unset) after
// argv[0] and every argument file among the launcher options expanded in
// its place, up to the class, the jar or the module to run. Ends the launch
// with its box (status 1) on an argument file it cannot read, on an
// unmatched quote in JDK_JAVA_OPTIONS, and on an option the variable may
// not hold.
ArgVector ExpandModernArguments(ArgVector args, const char* javaOptions);

// ---- The jar's manifest ---------------------------------------------------

// Adds the VM options the manifest of jarFile asks for (Add-Opens,
// Add-Exports and, on Java 22 and later, Enable-Native-Access), in that
// order. A jar that cannot be read adds nothing. Ends the launch with its
// box (status 1) on an Enable-Native-Access other than ALL-UNNAMED.
void AddManifestOptions(VmOptionList* list, const char* jarFile, const RuntimeRelease* release);

// ---- The application's thread ---------------------------------------------

// The bytes a -Xss<size> value stands for: decimal digits, then at most
// one of k/K (KiB), m/M (MiB), g/G (GiB). False for any other text. A
// size past 64 bits gives UINT64_MAX.
bool ParseStackSize(const char* text, uint64_t* bytes);

// The stack sizes the application's thread is kept within: a size the VM
// refuses (below its least, above its largest) still gives a thread that
// can create the VM, so that the VM says what it refuses.
enum { leastApplicationStack = 128 << 10, mostApplicationStack = 1 << 30 };

// The stack of the thread the application runs on: the size of the last
// -Xss option of list that reads as a size (*option names it), else
// defaultSize (*option NULL); -Xss0 counts as none, as the VM reads it.
// Kept within leastApplicationStack and mostApplicationStack.
size_t ApplicationStackSize(const VmOptionList* list, size_t defaultSize, const char** option);

// ---- Loading and creating the VM ------------------------------------------

// The two entry points resolved from the VM library.
struct VmEntryPoints {
    CreateJavaVMFunction createVm;
    GetDefaultJavaVMInitArgsFunction getDefaultArgs;
};

// Loads the C runtime libraries the runtime at jreHome ships (the host's
// HOST_RUNTIME_C_LIBRARIES in its library directory), then the VM library,
// each by its full path; the library, or NULL when it does not load
// (HostLoadError says why). Shows nothing.
void* LoadVmLibrary(const char* jreHome, const char* vmLibraryPath);

// LoadVmLibrary, both entry points resolved and *loadedPath the library's
// path as the system names it: NULL when they are, else
// the message that ends the launch (the library did not load, or lacks an
// entry point), what failed already logged.
const char* LoadJavaVM(const char* jreHome, const char* vmLibraryPath, VmEntryPoints* entryPoints,
                       char** loadedPath);

// Creates the VM from the option list, then releases the list's array.
bool InitializeJVM(JavaVM** vm, JNIEnv** env, const VmEntryPoints* entryPoints, VmOptionList* list);

#endif
