// Main class resolution: Java strings from the launcher's texts, a jar's
// Main-Class, and the main class loaded.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appstart/appstart.h"
#include "services/launchlog.h"
#include "services/report.h"

// The name of the charset the launcher's texts are decoded with, as a Java
// string (a global reference: it serves every later call, whatever frame
// of local references made it), once DecodeWithPlatformEncoding found one;
// NULL while String(byte[]) decodes them.
static jstring platformCharset;

void DecodeWithPlatformEncoding(JNIEnv* env) {
    jclass systemClass = (*env)->FindClass(env, "java/lang/System");
    jmethodID getProperty =
        systemClass != NULL
            ? (*env)->GetStaticMethodID(env, systemClass, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;")
            : NULL;
    jstring key = getProperty != NULL ? (*env)->NewStringUTF(env, "sun.jnu.encoding") : NULL;
    jstring name = key != NULL ? (jstring)(*env)->CallStaticObjectMethod(env, systemClass, getProperty, key) : NULL;
    jclass charsetClass = name != NULL ? (*env)->FindClass(env, "java/nio/charset/Charset") : NULL;
    jmethodID isSupported =
        charsetClass != NULL ? (*env)->GetStaticMethodID(env, charsetClass, "isSupported", "(Ljava/lang/String;)Z")
                             : NULL;
    jboolean supported =
        isSupported != NULL ? (*env)->CallStaticBooleanMethod(env, charsetClass, isSupported, name) : JNI_FALSE;
    // A name the runtime refuses (isSupported throws for an illegal one)
    // leaves the strings to String(byte[]), as does any failed step.
    bool failed = (*env)->ExceptionOccurred(env) != NULL;
    if (failed) (*env)->ExceptionClear(env);
    if (!failed && supported) platformCharset = (jstring)(*env)->NewGlobalRef(env, name);
    if (!LaunchLogOpen()) return;
    if (name == NULL) {
        LogLine("sun.jnu.encoding: none: the launcher's strings are decoded as String(byte[]) decodes them");
        return;
    }
    const char* chars = (*env)->GetStringUTFChars(env, name, NULL);
    if (chars == NULL) {
        (*env)->ExceptionClear(env);
        return;
    }
    if (platformCharset != NULL)
        LogLine("sun.jnu.encoding: %s: the launcher's strings are decoded with it", chars);
    else
        LogLine("sun.jnu.encoding: %s: unknown to the runtime: the launcher's strings are decoded as "
                "String(byte[]) decodes them",
                chars);
    (*env)->ReleaseStringUTFChars(env, name, chars);
}

jstring NewJavaString(JNIEnv* env, const char* text) {
    jsize length = (jsize)strlen(text);
    jclass stringClass = (*env)->FindClass(env, "java/lang/String");
    if (stringClass == NULL) return NULL;
    jmethodID constructor = (*env)->GetMethodID(env, stringClass, "<init>",
                                                platformCharset != NULL ? "([BLjava/lang/String;)V" : "([B)V");
    if (constructor == NULL) return NULL;
    jbyteArray bytes = (*env)->NewByteArray(env, length);
    if (bytes == NULL) return NULL;
    (*env)->SetByteArrayRegion(env, bytes, 0, length, (const jbyte*)text);
    // The String constructor decodes the bytes with the charset the
    // platform's texts are in: the VM's default, or the one named.
    jstring result = NULL;
    if ((*env)->ExceptionOccurred(env) == NULL) {
        if (platformCharset != NULL)
            result = (jstring)(*env)->NewObject(env, stringClass, constructor, bytes, platformCharset);
        else
            result = (jstring)(*env)->NewObject(env, stringClass, constructor, bytes);
    }
    (*env)->DeleteLocalRef(env, bytes);
    return result;
}

// Every step that yields NULL ends the lookup; a failing Java call leaves
// its exception for the caller.
jstring ReadManifestMainClass(JNIEnv* env, const char* jarFile) {
    jclass jarClass = (*env)->FindClass(env, "java/util/jar/JarFile");
    if (jarClass == NULL) return NULL;
    jmethodID constructor = (*env)->GetMethodID(env, jarClass, "<init>", "(Ljava/lang/String;)V");
    if (constructor == NULL) return NULL;
    jstring path = NewJavaString(env, jarFile);
    if (path == NULL) return NULL;
    jobject jar = (*env)->NewObject(env, jarClass, constructor, path);
    if (jar == NULL) return NULL;
    jmethodID getManifest =
        (*env)->GetMethodID(env, jarClass, "getManifest", "()Ljava/util/jar/Manifest;");
    if (getManifest == NULL) return NULL;
    jobject manifest = (*env)->CallObjectMethod(env, jar, getManifest);
    if (manifest == NULL) return NULL;
    jmethodID getMainAttributes = (*env)->GetMethodID(
        env, (*env)->GetObjectClass(env, manifest), "getMainAttributes", "()Ljava/util/jar/Attributes;");
    if (getMainAttributes == NULL) return NULL;
    jobject attributes = (*env)->CallObjectMethod(env, manifest, getMainAttributes);
    if (attributes == NULL) return NULL;
    jmethodID getValue = (*env)->GetMethodID(env, (*env)->GetObjectClass(env, attributes), "getValue",
                                             "(Ljava/lang/String;)Ljava/lang/String;");
    if (getValue == NULL) return NULL;
    jstring key = NewJavaString(env, "Main-Class");
    if (key == NULL) return NULL;
    return (jstring)(*env)->CallObjectMethod(env, attributes, getValue, key);
}

jclass FindMainClass(JNIEnv* env, const char* name) {
    size_t length = strlen(name);
    char* slashed = (char*)AllocOrExit(length + 1);
    int64_t start = traceEnabled ? ReadTimer() : 0;
    for (size_t i = 0; i <= length; i++) slashed[i] = name[i] == '.' ? '/' : name[i];
    jclass mainClass = (*env)->FindClass(env, slashed);
    free(slashed);
    if (traceEnabled) {
        PrintTimingLine("%ld micro seconds to load main class\n", start);
        printf("----_JAVA_LAUNCHER_DEBUG----\n");
    }
    return mainClass;
}
