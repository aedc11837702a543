// The application run: from the created VM to the end of the process.
// Every way out goes through Shutdown, so the VM is destroyed before the
// user sees a message and the process ends.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appstart/appstart.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"

// The exit status the process ends with once the VM exists, and the message
// shown after the VM is destroyed (NULL for none). Until main is called, a
// way out is a failure.
static int exitStatus = exitFailure;
static const char* pendingMessage = "Fatal exception occurred.  Program will exit.";

jobjectArray NewJavaStringArray(JNIEnv* env, char** strings, int count) {
    jclass stringClass = (*env)->FindClass(env, "java/lang/String");
    if (stringClass == NULL) return NULL;
    jobjectArray array = (*env)->NewObjectArray(env, count, stringClass, NULL);
    if (array == NULL) return NULL;
    for (int i = 0; i < count; i++) {
        jstring element = NewJavaString(env, strings[i]);
        if (element == NULL) return NULL;
        (*env)->SetObjectArrayElement(env, array, i, element);
        (*env)->DeleteLocalRef(env, element);
    }
    return array;
}

[[noreturn]] static void Shutdown(JavaVM* vm) {
    FlushOutput();
    LogOutcome(exitStatus, pendingMessage);
    (*vm)->DestroyJavaVM(vm);
    ShowError(pendingMessage);
    FlushOutput();
    exit(exitStatus);
}

// Describes the pending exception and ends with the fatal message.
[[noreturn]] static void ShutdownWithException(JavaVM* vm, JNIEnv* env) {
    LogLine("a Java exception is pending: it is described on the standard error stream");
    FlushOutput();
    (*env)->ExceptionDescribe(env);
    Shutdown(vm);
}

[[noreturn]] static void ShutdownWithMessage(JavaVM* vm, const char* message) {
    pendingMessage = message;
    Shutdown(vm);
}

static void ReportVersion(JavaVM* vm, JNIEnv* env, const LaunchTarget* target, const RuntimeRelease* release) {
    if (target->versionToStandardOutput)
        PrintVmVersionToStandardOutput(env);
    else
        PrintVmVersion(env, release);
    if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
    if (target->versionOnly) {
        exitStatus = exitSuccess;
        ShutdownWithMessage(vm, NULL);
    }
    // --show-version's report ends its own line.
    if (target->versionToStandardOutput) return;
    // The line feed belongs between the version and whatever follows on
    // either stream.
    FlushOutput();
    fprintf(stderr, "\n");
    FlushOutput();
}

static void TraceApplication(const char* className, int appArgc, char** appArgv,
                             int64_t initializeStart) {
    PrintTimingLine("%ld micro seconds to InitializeJVM\n", initializeStart);
    printf("Main-Class is '%s'\n", className != NULL ? className : "");
    printf("Apps' argc is %d\n", appArgc);
    for (int i = 0; i < appArgc; i++) printf("    argv[%2d] = '%s'\n", i, appArgv[i]);
}

// The main class the module's descriptor records, or NULL with nothing
// pending when it records none: ModuleLayer.boot().findModule(name) and its
// descriptor's mainClass(). Any call that fails leaves its exception.
static jstring RecordedMainClass(JNIEnv* env, const char* module) {
    jclass layerClass = (*env)->FindClass(env, "java/lang/ModuleLayer");
    if (layerClass == NULL) return NULL;
    jmethodID boot = (*env)->GetStaticMethodID(env, layerClass, "boot", "()Ljava/lang/ModuleLayer;");
    if (boot == NULL) return NULL;
    jobject layer = (*env)->CallStaticObjectMethod(env, layerClass, boot);
    if (layer == NULL) return NULL;
    jmethodID findModule = (*env)->GetMethodID(env, layerClass, "findModule", "(Ljava/lang/String;)Ljava/util/Optional;");
    if (findModule == NULL) return NULL;
    jstring name = NewJavaString(env, module);
    if (name == NULL) return NULL;
    jobject found = (*env)->CallObjectMethod(env, layer, findModule, name);
    if (found == NULL) return NULL;
    jclass optionalClass = (*env)->FindClass(env, "java/util/Optional");
    if (optionalClass == NULL) return NULL;
    jmethodID orElse = (*env)->GetMethodID(env, optionalClass, "orElse", "(Ljava/lang/Object;)Ljava/lang/Object;");
    if (orElse == NULL) return NULL;
    jobject moduleObject = (*env)->CallObjectMethod(env, found, orElse, NULL);
    if (moduleObject == NULL) return NULL;
    jclass moduleClass = (*env)->GetObjectClass(env, moduleObject);
    jmethodID getDescriptor =
        (*env)->GetMethodID(env, moduleClass, "getDescriptor", "()Ljava/lang/module/ModuleDescriptor;");
    if (getDescriptor == NULL) return NULL;
    jobject descriptor = (*env)->CallObjectMethod(env, moduleObject, getDescriptor);
    if (descriptor == NULL) return NULL;
    jmethodID mainClass =
        (*env)->GetMethodID(env, (*env)->GetObjectClass(env, descriptor), "mainClass", "()Ljava/util/Optional;");
    if (mainClass == NULL) return NULL;
    jobject recorded = (*env)->CallObjectMethod(env, descriptor, mainClass);
    if (recorded == NULL) return NULL;
    return (jstring)(*env)->CallObjectMethod(env, recorded, orElse, NULL);
}

// The main class of the module run: the one named after "/", else the one
// its descriptor records.
static jstring ModuleMainClassName(JavaVM* vm, JNIEnv* env, const char* spec) {
    const char* slash = strchr(spec, '/');
    if (slash != NULL) {
        jstring name = NewJavaString(env, slash + 1);
        if (name == NULL) ShutdownWithException(vm, env);
        return name;
    }
    jstring name = RecordedMainClass(env, spec);
    if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
    if (name == NULL)
        ShutdownWithMessage(vm, FormatText("Error: module %s records no main class: give -m %s/<mainclass>", spec,
                                           spec));
    return name;
}

// The main class's name as a Java string, from the jar's manifest or from
// the class named.
static jstring MainClassName(JavaVM* vm, JNIEnv* env, const LaunchTarget* target) {
    const char* jarFile = target->jarFile;
    const char* className = target->className;
    if (target->module != NULL) return ModuleMainClassName(vm, env, target->module);
    if (jarFile != NULL) {
        jstring name = ReadManifestMainClass(env, jarFile);
        if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
        if (name == NULL)
            ShutdownWithMessage(vm, MessageWith("Failed to load Main-Class manifest attribute from\n%s",
                                                jarFile));
        return name;
    }
    jstring name = NewJavaString(env, className);
    if (name == NULL) ShutdownWithMessage(vm, MessageWith("Failed to load Main Class: %s", className));
    return name;
}

static jclass LoadMainClass(JavaVM* vm, JNIEnv* env, jstring name, bool jarRun) {
    const char* chars = (*env)->GetStringUTFChars(env, name, NULL);
    if (chars == NULL) ShutdownWithException(vm, env);
    LogLine("main class %s, %s", chars, jarRun ? "from the jar's Main-Class" : "as named");
    jclass mainClass = FindMainClass(env, chars);
    if (mainClass == NULL) LogLine("main class %s: not found", chars);
    if (mainClass == NULL) {
        FlushOutput();
        (*env)->ExceptionDescribe(env);
        ShutdownWithMessage(vm, jarRun ? "Could not find the main class.  Program will exit."
                                       : "Could not find the main class. Program will exit.");
    }
    (*env)->ReleaseStringUTFChars(env, name, chars);
    return mainClass;
}

static jmethodID FindPublicMain(JavaVM* vm, JNIEnv* env, jclass mainClass) {
    jmethodID mainMethod =
        (*env)->GetStaticMethodID(env, mainClass, "main", "([Ljava/lang/String;)V");
    if (mainMethod == NULL) {
        if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
        ShutdownWithMessage(vm, "No main method found in specified class.");
    }
    jobject reflected = (*env)->ToReflectedMethod(env, mainClass, mainMethod, JNI_TRUE);
    if (reflected == NULL) ShutdownWithException(vm, env);
    jmethodID getModifiers =
        (*env)->GetMethodID(env, (*env)->GetObjectClass(env, reflected), "getModifiers", "()I");
    if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
    jint modifiers = (*env)->CallIntMethod(env, reflected, getModifiers);
    if ((modifiers & 1) == 0) ShutdownWithMessage(vm, "Main method not public.");
    return mainMethod;
}

void RunApplication(JavaVM* vm, JNIEnv* env, const LaunchTarget* target, ArgVector appArgs,
                    const LaunchFacts* facts, RunReleases releases, int64_t initializeStart) {
    if (target->versionOnly || target->versionAndRun) ReportVersion(vm, env, target, facts->release);
    if (target->jarFile == NULL && target->className == NULL && target->module == NULL) {
        // The VM still exists while the usage text is written; it is
        // destroyed afterwards like on every other way out.
        ShowUsage(facts);
        ShutdownWithMessage(vm, NULL);
    }
    ReleaseVmTable(releases.vmTable);
    if (traceEnabled) TraceApplication(target->className, appArgs.count, appArgs.values, initializeStart);
    exitStatus = exitFailure;

    LogLine("application arguments: %d", appArgs.count);
    jstring name = MainClassName(vm, env, target);
    jclass mainClass = LoadMainClass(vm, env, name, target->jarFile != NULL);
    jmethodID mainMethod = FindPublicMain(vm, env, mainClass);
    jobjectArray arguments = NewJavaStringArray(env, appArgs.values, appArgs.count);
    if (arguments == NULL) ShutdownWithException(vm, env);
    ReleaseJpifRows(releases.jpifRows);

    FlushOutput();
    LogLine("calling main");
    (*env)->CallStaticVoidMethod(env, mainClass, mainMethod, arguments);
    if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
    if ((*vm)->DetachCurrentThread(vm) != JNI_OK)
        ShutdownWithMessage(vm, "Could not detach main thread.");
    exitStatus = exitSuccess;
    ShutdownWithMessage(vm, NULL);
}
