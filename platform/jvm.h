// The Java VM's native interface as the launcher uses it: the JNI types, the
// invocation interface and the native function table, declared from the JNI
// specification for version 1.2. Only the slots the launcher calls are
// named; every other slot is kept as an unnamed pointer so that each named
// one sits at its specified index (the index is in the comment). A test
// checks those indexes against the runtime's own declarations.
#ifndef JVM_H
#define JVM_H

#include <stdint.h>

#include "hostdefs.h"  // JNICALL

typedef int32_t jint;
typedef int64_t jlong;
typedef int8_t jbyte;
typedef uint8_t jboolean;
typedef int32_t jsize;

struct JvmObject;
typedef JvmObject* jobject;
typedef jobject jclass;
typedef jobject jstring;
typedef jobject jarray;
typedef jobject jobjectArray;
typedef jobject jbyteArray;
typedef jobject jthrowable;

struct JvmMethod;
typedef JvmMethod* jmethodID;

#define JNI_FALSE 0
#define JNI_TRUE 1
#define JNI_OK 0
#define JNI_VERSION_1_2 0x00010002

struct JNINativeInterface_;
struct JNIInvokeInterface_;
typedef const JNINativeInterface_* JNIEnv;
typedef const JNIInvokeInterface_* JavaVM;

// One VM option: the option text and a value the launcher leaves NULL.
struct JavaVMOption {
    char* optionString;
    void* extraInfo;
};

// What JNI_CreateJavaVM is given.
struct JavaVMInitArgs {
    jint version;
    jint nOptions;
    JavaVMOption* options;
    jboolean ignoreUnrecognized;
};

// The native function table. Variadic entries use the C calling convention
// on every host; all others use JNICALL.
struct JNINativeInterface_ {
    void* unused0[6];  // 0-5: reserved0-3, GetVersion, DefineClass
    jclass(JNICALL* FindClass)(JNIEnv* env, const char* name);  // 6
    void* unused7[2];  // 7-8: FromReflectedMethod, FromReflectedField
    jobject(JNICALL* ToReflectedMethod)(JNIEnv* env, jclass cls,
                                        jmethodID method, jboolean isStatic);  // 9
    void* unused10[3];  // 10-12: GetSuperclass ... ToReflectedField
    jint(JNICALL* Throw)(JNIEnv* env, jthrowable throwable);  // 13
    void* unused14[1];  // 14: ThrowNew
    jthrowable(JNICALL* ExceptionOccurred)(JNIEnv* env);  // 15
    void(JNICALL* ExceptionDescribe)(JNIEnv* env);        // 16
    void(JNICALL* ExceptionClear)(JNIEnv* env);           // 17
    void* unused18[3];  // 18-20: FatalError, PushLocalFrame, PopLocalFrame
    jobject(JNICALL* NewGlobalRef)(JNIEnv* env, jobject object);  // 21
    void* unused22[1];  // 22: DeleteGlobalRef
    void(JNICALL* DeleteLocalRef)(JNIEnv* env, jobject ref);  // 23
    void* unused24[4];  // 24-27: IsSameObject ... AllocObject
    jobject (*NewObject)(JNIEnv* env, jclass cls, jmethodID method, ...);  // 28
    void* unused29[2];  // 29-30: NewObjectV, NewObjectA
    jclass(JNICALL* GetObjectClass)(JNIEnv* env, jobject object);  // 31
    jboolean(JNICALL* IsInstanceOf)(JNIEnv* env, jobject object, jclass cls);  // 32
    jmethodID(JNICALL* GetMethodID)(JNIEnv* env, jclass cls, const char* name,
                                    const char* signature);  // 33
    jobject (*CallObjectMethod)(JNIEnv* env, jobject object, jmethodID method,
                                ...);  // 34
    void* unused35[14];  // 35-48: CallObjectMethodV ... CallShortMethodA
    jint (*CallIntMethod)(JNIEnv* env, jobject object, jmethodID method,
                          ...);  // 49
    void* unused50[11];  // 50-60: CallIntMethodV ... CallDoubleMethodA
    void (*CallVoidMethod)(JNIEnv* env, jobject object, jmethodID method,
                           ...);  // 61
    void* unused62[51];  // 62-112: CallVoidMethodV ... SetDoubleField
    jmethodID(JNICALL* GetStaticMethodID)(JNIEnv* env, jclass cls,
                                          const char* name,
                                          const char* signature);  // 113
    jobject (*CallStaticObjectMethod)(JNIEnv* env, jclass cls, jmethodID method,
                                      ...);  // 114
    void* unused115[2];  // 115-116: CallStaticObjectMethodV, CallStaticObjectMethodA
    jboolean (*CallStaticBooleanMethod)(JNIEnv* env, jclass cls, jmethodID method,
                                        ...);  // 117
    void* unused118[23];  // 118-140: CallStaticBooleanMethodV ... CallStaticDoubleMethodA
    void (*CallStaticVoidMethod)(JNIEnv* env, jclass cls, jmethodID method,
                                 ...);  // 141
    void* unused142[25];  // 142-166: CallStaticVoidMethodV ... ReleaseStringChars
    jstring(JNICALL* NewStringUTF)(JNIEnv* env, const char* utf);  // 167
    void* unused168[1];  // 168: GetStringUTFLength
    const char*(JNICALL* GetStringUTFChars)(JNIEnv* env, jstring text,
                                            jboolean* isCopy);  // 169
    void(JNICALL* ReleaseStringUTFChars)(JNIEnv* env, jstring text,
                                         const char* chars);  // 170
    void* unused171[1];  // 171: GetArrayLength
    jobjectArray(JNICALL* NewObjectArray)(JNIEnv* env, jsize length,
                                          jclass elementClass,
                                          jobject initial);  // 172
    void* unused173[1];  // 173: GetObjectArrayElement
    void(JNICALL* SetObjectArrayElement)(JNIEnv* env, jobjectArray array,
                                         jsize index, jobject value);  // 174
    void* unused175[1];  // 175: NewBooleanArray
    jbyteArray(JNICALL* NewByteArray)(JNIEnv* env, jsize length);  // 176
    void* unused177[31];  // 177-207: NewCharArray ... SetBooleanArrayRegion
    void(JNICALL* SetByteArrayRegion)(JNIEnv* env, jbyteArray array,
                                      jsize start, jsize length,
                                      const jbyte* bytes);  // 208
};

// The invocation interface.
struct JNIInvokeInterface_ {
    void* unused0[3];  // 0-2: reserved0-2
    jint(JNICALL* DestroyJavaVM)(JavaVM* vm);  // 3
    void* unused4[1];  // 4: AttachCurrentThread
    jint(JNICALL* DetachCurrentThread)(JavaVM* vm);  // 5
};

// The two entry points a VM library exports.
typedef jint(JNICALL* CreateJavaVMFunction)(JavaVM** vm, void** env,
                                             void* args);
typedef jint(JNICALL* GetDefaultJavaVMInitArgsFunction)(void* args);

#endif
