// Help output: the usage text, the non-standard options text, the two help
// texts on describing an application, and the VM's version report.
#ifndef HELP_H
#define HELP_H

#include "platform/jvm.h"
#include "runtime/release.h"
#include "runtime/runtime.h"

// What the help texts tell of the launch: the launcher's name as invoked
// (argv[0] after its last file separator), the runtime's VM table, what
// its release file says and the loaded VM library's path as the system
// names it (NULL before it is loaded), beside which lies its non-standard
// options file.
struct LaunchFacts {
    const char* launcherName;
    const VmTable* vmTable;
    const RuntimeRelease* release;
    const char* vmLibraryPath;
};

// Writes the usage text, with the VMs of the VM table, to standard output.
void ShowUsage(const LaunchFacts* facts);

// Copies the VM library's non-standard options file to standard output.
// Returns 0 when it was copied, 1 when it cannot be opened (then "Can't
// open" and its path are written to standard error).
int ShowNonStandardUsage(const LaunchFacts* facts);

// The path of the non-standard options file beside the loaded VM library.
char* NonStandardUsagePath(const LaunchFacts* facts);

// The help texts on the jpif file and on the embedded jar.
void ShowJpifHelp(void);
void ShowExeJarHelp(void);

// Has the VM print its version; may leave a Java exception pending.
void PrintVmVersion(JNIEnv* env, const RuntimeRelease* release);

// Has a Java 9+ VM print its version on the standard output stream
// (--version, --show-version); may leave a Java exception pending.
void PrintVmVersionToStandardOutput(JNIEnv* env);

// The version -fullversion names: the runtime's own on Java 9 and later
// (JAVA_RUNTIME_VERSION of its release file), else "1.4".
const char* FullVersionText(const RuntimeRelease* release);

#endif
