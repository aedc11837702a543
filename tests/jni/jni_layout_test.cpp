// The launcher's own JNI declarations must put every slot it calls at the
// index the runtime's jni.h gives it, and lay out the init records alike.
#include <gtest/gtest.h>

#include <stddef.h>

#include "platform/jvm.h"

// Compares two independent views of the JNI tables. The macros below turn members of the
// launcher's declarations into name and index pairs, and the C functions declared here answer the
// same questions from the runtime's header. The names and field numbers passed across must be ones
// those functions handle, since they answer -1 for others and the comparison then fails.
extern "C" int ReferenceNativeSlot(const char* name);
extern "C" int ReferenceInvokeSlot(const char* name);
extern "C" int ReferenceInitArgsLayout(int field);

// One token gives both the text sent to the reference and the member measured here, so the two
// cannot drift apart. Dividing by the pointer size turns bytes into an index: with 8-byte
// pointers, offset 48 is slot 6.
#define OUR_NATIVE_SLOT(name) \
    {#name, (int)(offsetof(JNINativeInterface_, name) / sizeof(void*))}
#define OUR_INVOKE_SLOT(name) \
    {#name, (int)(offsetof(JNIInvokeInterface_, name) / sizeof(void*))}

struct Slot {
    const char* name;
    int index;
};

TEST(JniLayout, NativeFunctionTableSlotsMatchTheRuntime) {
    const Slot slots[] = {
        OUR_NATIVE_SLOT(FindClass),          OUR_NATIVE_SLOT(ToReflectedMethod),
        OUR_NATIVE_SLOT(ExceptionOccurred),  OUR_NATIVE_SLOT(ExceptionDescribe),
        OUR_NATIVE_SLOT(ExceptionClear),     OUR_NATIVE_SLOT(DeleteLocalRef),
        OUR_NATIVE_SLOT(NewObject),          OUR_NATIVE_SLOT(GetObjectClass),
        OUR_NATIVE_SLOT(GetMethodID),        OUR_NATIVE_SLOT(CallObjectMethod),
        OUR_NATIVE_SLOT(CallIntMethod),      OUR_NATIVE_SLOT(GetStaticMethodID),
        OUR_NATIVE_SLOT(CallStaticVoidMethod), OUR_NATIVE_SLOT(GetStringUTFChars),
        OUR_NATIVE_SLOT(ReleaseStringUTFChars), OUR_NATIVE_SLOT(NewObjectArray),
        OUR_NATIVE_SLOT(SetObjectArrayElement), OUR_NATIVE_SLOT(NewByteArray),
        OUR_NATIVE_SLOT(SetByteArrayRegion), OUR_NATIVE_SLOT(Throw),
        OUR_NATIVE_SLOT(CallStaticObjectMethod), OUR_NATIVE_SLOT(IsInstanceOf),
        OUR_NATIVE_SLOT(CallVoidMethod),     OUR_NATIVE_SLOT(CallStaticBooleanMethod),
        OUR_NATIVE_SLOT(NewStringUTF),       OUR_NATIVE_SLOT(NewGlobalRef),
    };
    for (const Slot& slot : slots) {
        EXPECT_EQ(slot.index, ReferenceNativeSlot(slot.name)) << slot.name;
    }
    // The slot numbers JNI itself fixes for a few, as a second witness.
    EXPECT_EQ(6, slots[0].index);
    // These checks pick entries by position in the array above, so a new slot belongs at its end;
    // inserting one earlier shifts what they test.
    EXPECT_EQ(141, slots[12].index);
    EXPECT_EQ(208, slots[18].index);
    EXPECT_EQ(13, slots[19].index);
    EXPECT_EQ(114, slots[20].index);
    EXPECT_EQ(32, slots[21].index);
    EXPECT_EQ(61, slots[22].index);
    EXPECT_EQ(117, slots[23].index);
    EXPECT_EQ(167, slots[24].index);
    EXPECT_EQ(21, slots[25].index);
}

TEST(JniLayout, InvocationInterfaceSlotsMatchTheRuntime) {
    const Slot slots[] = {OUR_INVOKE_SLOT(DestroyJavaVM), OUR_INVOKE_SLOT(DetachCurrentThread)};
    for (const Slot& slot : slots) EXPECT_EQ(slot.index, ReferenceInvokeSlot(slot.name)) << slot.name;
    // Three reserved pointers come first in the invocation table, which puts DestroyJavaVM at 3.
    EXPECT_EQ(3, slots[0].index);
    EXPECT_EQ(5, slots[1].index);
}

TEST(JniLayout, InitRecordsAndConstantsMatchTheRuntime) {
    EXPECT_EQ((int)offsetof(JavaVMInitArgs, version), ReferenceInitArgsLayout(0));
    EXPECT_EQ((int)offsetof(JavaVMInitArgs, nOptions), ReferenceInitArgsLayout(1));
    EXPECT_EQ((int)offsetof(JavaVMInitArgs, options), ReferenceInitArgsLayout(2));
    EXPECT_EQ((int)offsetof(JavaVMInitArgs, ignoreUnrecognized), ReferenceInitArgsLayout(3));
    // The size also covers tail padding: with 8-byte pointers the last field sits at 16 and the
    // record takes 24 bytes.
    EXPECT_EQ((int)sizeof(JavaVMInitArgs), ReferenceInitArgsLayout(4));
    EXPECT_EQ((int)offsetof(JavaVMOption, optionString), ReferenceInitArgsLayout(5));
    EXPECT_EQ((int)offsetof(JavaVMOption, extraInfo), ReferenceInitArgsLayout(6));
    EXPECT_EQ((int)sizeof(JavaVMOption), ReferenceInitArgsLayout(7));
    // From 8 on the numbers select constants, not offsets or sizes.
    EXPECT_EQ(JNI_VERSION_1_2, ReferenceInitArgsLayout(8));
    EXPECT_EQ(JNI_TRUE, ReferenceInitArgsLayout(9));
    EXPECT_EQ(JNI_FALSE, ReferenceInitArgsLayout(10));
}
