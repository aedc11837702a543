/* The floor for the launcher's time to main: the least a program can do to
 * run a Java class's main through the JNI invocation interface.
 *
 * usage: direct_jni <libjvm.so> <main class, slashed> <VM option>...
 *
 * It loads the VM library with dlopen, creates the VM with exactly the
 * options given (JNI 1.2 arguments, unrecognized options not ignored, as the
 * launcher passes them), calls the class's static main(String[]) with no
 * arguments, then detaches the thread and destroys the VM. Status 0 when
 * main returned normally, 1 otherwise. */
#include <dlfcn.h>
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>

typedef jint(JNICALL* CreateJavaVM)(JavaVM**, void**, void*);

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: direct_jni <libjvm.so> <main class> <VM option>...\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_GLOBAL);
    if (library == NULL) {
        fprintf(stderr, "direct_jni: %s\n", dlerror());
        return 1;
    }
    CreateJavaVM create = (CreateJavaVM)dlsym(library, "JNI_CreateJavaVM");
    if (create == NULL) return 1;

    int optionCount = argc - 3;
    JavaVMOption* options = calloc((size_t)optionCount + 1, sizeof(JavaVMOption));
    for (int i = 0; i < optionCount; i++) options[i].optionString = argv[3 + i];
    JavaVMInitArgs args;
    args.version = JNI_VERSION_1_2;
    args.nOptions = optionCount;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = NULL;
    JNIEnv* env = NULL;
    if (create(&vm, (void**)&env, &args) != JNI_OK) {
        fprintf(stderr, "direct_jni: could not create the VM\n");
        return 1;
    }
    int status = 1;
    jclass mainClass = (*env)->FindClass(env, argv[2]);
    jmethodID mainMethod = mainClass == NULL ? NULL
        : (*env)->GetStaticMethodID(env, mainClass, "main", "([Ljava/lang/String;)V");
    jclass stringClass = (*env)->FindClass(env, "java/lang/String");
    jobjectArray noArguments =
        mainMethod == NULL ? NULL : (*env)->NewObjectArray(env, 0, stringClass, NULL);
    if (noArguments != NULL) {
        (*env)->CallStaticVoidMethod(env, mainClass, mainMethod, noArguments);
        if ((*env)->ExceptionOccurred(env) == NULL) status = 0;
    }
    if ((*env)->ExceptionOccurred(env) != NULL) (*env)->ExceptionDescribe(env);
    fflush(stdout);
    (*vm)->DetachCurrentThread(vm);
    (*vm)->DestroyJavaVM(vm);
    return status;
}
