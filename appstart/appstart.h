// Application start: the main class found, its main method run on the
// launcher's thread, and the VM shut down.
#ifndef APPSTART_H
#define APPSTART_H

#include <stdint.h>

#include "platform/jvm.h"

// A Java string decoded from text in the platform's character set, or NULL
// (an exception may then be pending).
jstring NewJavaString(JNIEnv* env, const char* text);

// The "Main-Class" attribute of the jar's manifest, or NULL: with an
// exception pending when the jar could not be read, without one when it has
// no manifest or no such attribute.
jstring ReadManifestMainClass(JNIEnv* env, const char* jarFile);

// Loads the class named in dotted or slashed form, or NULL with an
// exception pending.
jclass FindMainClass(JNIEnv* env, const char* name);

// A String array of the texts, or NULL (an exception may then be pending).
jobjectArray NewJavaStringArray(JNIEnv* env, char** strings, int count);

// Everything from the created VM to the end of the process: the version
// report, the usage when nothing was named, the main class and its main
// method, then the shutdown. initializeStart is the timer reading taken
// before the VM was created (trace mode only).
void RunApplication(JavaVM* vm, JNIEnv* env, char* jarFile, char* className, int appArgc,
                    char** appArgv, int64_t initializeStart);

#endif
