/* The slot indexes of the runtime's own jni.h, for comparison with the
   launcher's declarations (compiled apart: both define the same types). */
#include <stddef.h>
#include <jni.h>

/* Answers by name or number what the included jni.h says about its tables and records, as plain
   ints, so that no JNI type crosses to the caller. Names are matched as text against a fixed list,
   because offsetof needs the member at compile time. The struct keyword is required in C, where
   the tag alone names no type. */
#define NATIVE_SLOT(name) (int)(offsetof(struct JNINativeInterface_, name) / sizeof(void*))
#define INVOKE_SLOT(name) (int)(offsetof(struct JNIInvokeInterface_, name) / sizeof(void*))

int ReferenceNativeSlot(const char* name);
int ReferenceInvokeSlot(const char* name);
int ReferenceInitArgsLayout(int field);

#include <string.h>

int ReferenceNativeSlot(const char* name) {
/* Expands to a string comparison and a return, so the list below is a chain tried in order. A
   function newly tested by the caller needs its own entry here, or it falls through to -1, which
   no real slot equals. */
#define CHECK(n) if (strcmp(name, #n) == 0) return NATIVE_SLOT(n);
    CHECK(FindClass) CHECK(ToReflectedMethod) CHECK(ExceptionOccurred) CHECK(ExceptionDescribe)
    CHECK(ExceptionClear) CHECK(DeleteLocalRef) CHECK(NewObject) CHECK(GetObjectClass)
    CHECK(GetMethodID) CHECK(CallObjectMethod) CHECK(CallIntMethod) CHECK(GetStaticMethodID)
    CHECK(CallStaticVoidMethod) CHECK(GetStringUTFChars) CHECK(ReleaseStringUTFChars)
    CHECK(NewObjectArray) CHECK(SetObjectArrayElement) CHECK(NewByteArray) CHECK(SetByteArrayRegion)
    CHECK(Throw) CHECK(CallStaticObjectMethod) CHECK(IsInstanceOf) CHECK(CallVoidMethod)
    CHECK(CallStaticBooleanMethod) CHECK(NewStringUTF) CHECK(NewGlobalRef)
#undef CHECK
    return -1;
}

int ReferenceInvokeSlot(const char* name) {
    if (strcmp(name, "DestroyJavaVM") == 0) return INVOKE_SLOT(DestroyJavaVM);
    if (strcmp(name, "DetachCurrentThread") == 0) return INVOKE_SLOT(DetachCurrentThread);
    return -1;
}

/* Offsets of JavaVMInitArgs and JavaVMOption fields, then their sizes. */
int ReferenceInitArgsLayout(int field) {
    /* The case numbers are a contract with the test, which passes them as literals; renumber both
       sides together. */
    switch (field) {
    case 0: return (int)offsetof(JavaVMInitArgs, version);
    case 1: return (int)offsetof(JavaVMInitArgs, nOptions);
    case 2: return (int)offsetof(JavaVMInitArgs, options);
    case 3: return (int)offsetof(JavaVMInitArgs, ignoreUnrecognized);
    case 4: return (int)sizeof(JavaVMInitArgs);
    case 5: return (int)offsetof(JavaVMOption, optionString);
    case 6: return (int)offsetof(JavaVMOption, extraInfo);
    case 7: return (int)sizeof(JavaVMOption);
    case 8: return JNI_VERSION_1_2;
    case 9: return JNI_TRUE;
    case 10: return JNI_FALSE;
    }
    return -1;
}
