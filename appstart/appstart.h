// Application start: the main class found, its main method run on the
// thread that created the VM, and the VM shut down.
#ifndef APPSTART_H
#define APPSTART_H

#include <stdint.h>

#include "appdesc/appdesc.h"
#include "help/help.h"
#include "platform/jvm.h"
#include "services/arglist.h"
#include "vmstart/vmstart.h"

// A Java string decoded from text in the platform's character set, or NULL
// (an exception may then be pending).
jstring NewJavaString(JNIEnv* env, const char* text);

// From here on NewJavaString decodes with the charset the VM reports as
// sun.jnu.encoding (new String(bytes, charsetName)), when the property
// names one the runtime supports; else, as before, with String(byte[]).
// Leaves no exception pending.
void DecodeWithPlatformEncoding(JNIEnv* env);

// The "Main-Class" attribute of the jar's manifest, or NULL: with an
// exception pending when the jar could not be read, without one when it has
// no manifest or no such attribute.
jstring ReadManifestMainClass(JNIEnv* env, const char* jarFile);

// Loads the class named in dotted or slashed form, or NULL with an
// exception pending.
jclass FindMainClass(JNIEnv* env, const char* name);

// A String array of the texts, or NULL (an exception may then be pending).
jobjectArray NewJavaStringArray(JNIEnv* env, char** strings, int count);

// What the run releases on its way, once nothing reads it any more: the
// VM table before the main class is resolved, the jpif rows before main
// is called.
struct RunReleases {
    VmTable* vmTable;
    JpifRows* jpifRows;
};

// Everything from the created VM to the end of the process: the version
// report, the usage when nothing was named, the main class of target and
// its main method given appArgs, then the shutdown. initializeStart is the
// timer reading taken before the VM was created (trace mode only).
[[noreturn]] void RunApplication(JavaVM* vm, JNIEnv* env, const LaunchTarget* target, ArgVector appArgs,
                                 const LaunchFacts* facts, RunReleases releases, int64_t initializeStart);

#endif
