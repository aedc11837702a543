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
    if (mainClass == NULL) {
        LogLine("main class %s: not found", chars);
        FlushOutput();
        (*env)->ExceptionDescribe(env);
        ShutdownWithMessage(vm, jarRun ? "Could not find the main class.  Program will exit."
                                       : "Could not find the main class. Program will exit.");
    }
    (*env)->ReleaseStringUTFChars(env, name, chars);
    return mainClass;
}

// The bits of java.lang.reflect.Modifier the launcher reads.
enum { modifierPublic = 0x1, modifierPrivate = 0x2 };

static const char* const argumentsSignature = "([Ljava/lang/String;)V";
static const char* const noArgumentsSignature = "()V";

// The main method to call and how: on the class (static) or on a new
// instance made with the constructor without parameters, with the
// argument array or without any.
struct MainMethod {
    jmethodID method;
    bool isStatic;
    bool takesArguments;
    jmethodID constructor;
};

// The modifiers of a method or constructor, read through its reflection
// object (JNI checks no access itself).
static jint Modifiers(JavaVM* vm, JNIEnv* env, jclass mainClass, jmethodID method, jboolean isStatic) {
    jobject reflected = (*env)->ToReflectedMethod(env, mainClass, method, isStatic);
    if (reflected == NULL) ShutdownWithException(vm, env);
    jmethodID getModifiers =
        (*env)->GetMethodID(env, (*env)->GetObjectClass(env, reflected), "getModifiers", "()I");
    if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
    return (*env)->CallIntMethod(env, reflected, getModifiers);
}

// After a lookup that found nothing: true when nothing or a
// NoSuchMethodError was pending (the lookup missed; it is cleared), false
// when another exception is, which stays pending.
static bool LookupMissed(JNIEnv* env) {
    jthrowable pending = (*env)->ExceptionOccurred(env);
    if (pending == NULL) return true;
    (*env)->ExceptionClear(env);
    jclass noSuchMethod = (*env)->FindClass(env, "java/lang/NoSuchMethodError");
    if (noSuchMethod != NULL && (*env)->IsInstanceOf(env, pending, noSuchMethod)) return true;
    (*env)->ExceptionClear(env);
    (*env)->Throw(env, pending);
    return false;
}

// The main methods Java 25 launches besides public static main(String[]),
// in the order it picks them, each declared or inherited and not private:
// an instance main(String[]) (the static one the caller looked up), else a
// main() without parameters, static or an instance one. An instance main
// needs a constructor without parameters that is not private. False when
// none qualifies; an exception other than a missed lookup ends the launch.
static bool FindLaunchableMain(JavaVM* vm, JNIEnv* env, jclass mainClass, MainMethod* main) {
    static const struct {
        bool isStatic;
        bool takesArguments;
    } candidates[] = {{false, true}, {true, false}, {false, false}};
    for (size_t i = 0; i < sizeof candidates / sizeof candidates[0]; i++) {
        bool isStatic = candidates[i].isStatic;
        const char* signature = candidates[i].takesArguments ? argumentsSignature : noArgumentsSignature;
        jmethodID method = isStatic ? (*env)->GetStaticMethodID(env, mainClass, "main", signature)
                                    : (*env)->GetMethodID(env, mainClass, "main", signature);
        if (method == NULL) {
            if (!LookupMissed(env)) ShutdownWithException(vm, env);
            continue;
        }
        if ((Modifiers(vm, env, mainClass, method, isStatic ? JNI_TRUE : JNI_FALSE) & modifierPrivate) != 0)
            continue;
        main->method = method;
        main->isStatic = isStatic;
        main->takesArguments = candidates[i].takesArguments;
        LogLine("main method: %s main(%s)", isStatic ? "static" : "instance",
                main->takesArguments ? "String[]" : "");
        if (isStatic) return true;
        main->constructor = (*env)->GetMethodID(env, mainClass, "<init>", noArgumentsSignature);
        if (main->constructor == NULL) {
            if (!LookupMissed(env)) ShutdownWithException(vm, env);
            LogLine("main method: the class has no constructor without parameters");
            return false;
        }
        if ((Modifiers(vm, env, mainClass, main->constructor, JNI_FALSE) & modifierPrivate) != 0) {
            LogLine("main method: the constructor without parameters is private");
            return false;
        }
        return true;
    }
    return false;
}

// The main method: public static main(String[]) as it always was; on
// Java 25 and later, where the class has none, the one Java 25 launches.
// Where none qualifies, the failure of a class without public static
// main(String[]).
static MainMethod FindMain(JavaVM* vm, JNIEnv* env, jclass mainClass, bool javaLaunchProtocol) {
    MainMethod main = {NULL, true, true, NULL};
    main.method = (*env)->GetStaticMethodID(env, mainClass, "main", argumentsSignature);
    if (main.method == NULL) {
        if (javaLaunchProtocol) {
            // The miss is kept: with no other main it is described as ever.
            jthrowable miss = (*env)->ExceptionOccurred(env);
            if (LookupMissed(env)) {
                if (FindLaunchableMain(vm, env, mainClass, &main)) return main;
                if (miss != NULL) (*env)->Throw(env, miss);
            }
        }
        if ((*env)->ExceptionOccurred(env) != NULL) ShutdownWithException(vm, env);
        ShutdownWithMessage(vm, "No main method found in specified class.");
    }
    jint modifiers = Modifiers(vm, env, mainClass, main.method, JNI_TRUE);
    if ((modifiers & modifierPublic) != 0) return main;
    if (javaLaunchProtocol && (modifiers & modifierPrivate) == 0) {
        LogLine("main method: static main(String[]) of package or protected access");
        return main;
    }
    if (javaLaunchProtocol && FindLaunchableMain(vm, env, mainClass, &main)) return main;
    ShutdownWithMessage(vm, "Main method not public.");
}

// Calls the main method; an instance one on a new object of the class,
// whose construction may end with an exception pending as main may.
static void CallMain(JavaVM* vm, JNIEnv* env, jclass mainClass, const MainMethod* main, jobjectArray arguments) {
    if (main->isStatic) {
        if (main->takesArguments)
            (*env)->CallStaticVoidMethod(env, mainClass, main->method, arguments);
        else
            (*env)->CallStaticVoidMethod(env, mainClass, main->method);
        return;
    }
    jobject instance = (*env)->NewObject(env, mainClass, main->constructor);
    if (instance == NULL) {
        if ((*env)->ExceptionOccurred(env) == NULL) Shutdown(vm);
        return;
    }
    if (main->takesArguments)
        (*env)->CallVoidMethod(env, instance, main->method, arguments);
    else
        (*env)->CallVoidMethod(env, instance, main->method);
}

// Hands the pending exception to the current thread's uncaught-exception
// handler, as java does for an exception that leaves main:
// Thread.currentThread().getUncaughtExceptionHandler()
// .uncaughtException(thread, exception). What the handler throws stays
// pending; when no handler can be reached, the exception itself does.
static void HandToUncaughtExceptionHandler(JNIEnv* env) {
    jthrowable thrown = (*env)->ExceptionOccurred(env);
    (*env)->ExceptionClear(env);
    jclass threadClass = (*env)->FindClass(env, "java/lang/Thread");
    jmethodID currentThread =
        threadClass != NULL ? (*env)->GetStaticMethodID(env, threadClass, "currentThread", "()Ljava/lang/Thread;")
                            : NULL;
    jobject thread = currentThread != NULL ? (*env)->CallStaticObjectMethod(env, threadClass, currentThread) : NULL;
    jmethodID getHandler =
        thread != NULL ? (*env)->GetMethodID(env, threadClass, "getUncaughtExceptionHandler",
                                             "()Ljava/lang/Thread$UncaughtExceptionHandler;")
                       : NULL;
    jobject handler = getHandler != NULL ? (*env)->CallObjectMethod(env, thread, getHandler) : NULL;
    jmethodID uncaughtException =
        handler != NULL ? (*env)->GetMethodID(env, (*env)->GetObjectClass(env, handler), "uncaughtException",
                                              "(Ljava/lang/Thread;Ljava/lang/Throwable;)V")
                        : NULL;
    if (uncaughtException == NULL) {
        LogLine("the thread's uncaught-exception handler cannot be reached");
        (*env)->ExceptionClear(env);
        (*env)->Throw(env, thrown);
        return;
    }
    (*env)->CallVoidMethod(env, handler, uncaughtException, thread, thrown);
}

// The end of a main that threw: on Java 9 and later the exception goes to
// the thread's uncaught-exception handler, else (and for what the handler
// throws) it is described.
[[noreturn]] static void ShutdownAfterMainThrew(JavaVM* vm, JNIEnv* env, const RuntimeRelease* release) {
    if (RuntimeAtLeast(release, "9")) {
        LogLine("main ended with an exception: it goes to the thread's uncaught-exception handler");
        FlushOutput();
        HandToUncaughtExceptionHandler(env);
        FlushOutput();
        if ((*env)->ExceptionOccurred(env) == NULL) Shutdown(vm);
    }
    ShutdownWithException(vm, env);
}

void RunApplication(JavaVM* vm, JNIEnv* env, const LaunchTarget* target, ArgVector appArgs,
                    const LaunchFacts* facts, RunReleases releases, int64_t initializeStart) {
    // Runtimes of Java 18 and later decode String(byte[]) as UTF-8, where
    // the platform's bytes may be in another charset.
    if (HOST_JNU_ENCODED_STRINGS && RuntimeAtLeast(facts->release, "18")) DecodeWithPlatformEncoding(env);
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
    MainMethod mainMethod = FindMain(vm, env, mainClass, RuntimeAtLeast(facts->release, "25"));
    jobjectArray arguments = NewJavaStringArray(env, appArgs.values, appArgs.count);
    if (arguments == NULL) ShutdownWithException(vm, env);
    ReleaseJpifRows(releases.jpifRows);

    FlushOutput();
    LogLine("calling main");
    CallMain(vm, env, mainClass, &mainMethod, arguments);
    if ((*env)->ExceptionOccurred(env) != NULL) ShutdownAfterMainThrew(vm, env, facts->release);
    if ((*vm)->DetachCurrentThread(vm) != JNI_OK)
        ShutdownWithMessage(vm, "Could not detach main thread.");
    exitStatus = exitSuccess;
    ShutdownWithMessage(vm, NULL);
}
