/* A VM library of the bench's own for measuring the launcher's work up to
 * the VM creation call: it exports the two entry points the launcher needs,
 * and its JNI_CreateJavaVM refuses at once (JNI_ERR), so the launch ends
 * with "Could not create the Java virtual machine." and status 1 without
 * any VM having been started. */
#include <jni.h>

JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    (void)args;
    return JNI_OK;
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    (void)args;
    *vm = 0;
    *env = 0;
    return JNI_ERR;
}
