/* A VM library of the bench's own for measuring the launcher's work up to
 * the VM creation call: it exports the two entry points the launcher needs,
 * and its JNI_CreateJavaVM refuses at once (JNI_ERR), so the launch ends
 * with "Could not create the Java virtual machine." and status 1 without
 * any VM having been started.
 *
 * One creation it does not refuse: a class-data dump (-Xshare:dump among
 * the options), which the class-data cache's builder asks of the launch's
 * VM library. It writes a stand-in archive of BENCH_ARCHIVE_BYTES bytes
 * (default 4096) where -XX:SharedArchiveFile= says and returns JNI_OK, so
 * that the builder seals it and writes its record as for a real archive,
 * and the next launches of that key are launches that use an archive. */
#include <jni.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* args) {
    (void)args;
    return JNI_OK;
}

static jint FakeDump(const char* archive) {
    const char* text = getenv("BENCH_ARCHIVE_BYTES");
    long size = text != NULL ? atol(text) : 4096;
    FILE* file = fopen(archive, "wb");
    if (file == NULL) return JNI_ERR;
    static char block[65536];
    memset(block, 0xa5, sizeof block);
    for (long left = size; left > 0; left -= (long)sizeof block)
        fwrite(block, 1, left < (long)sizeof block ? (size_t)left : sizeof block, file);
    return fclose(file) == 0 ? JNI_OK : JNI_ERR;
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    const JavaVMInitArgs* init = (const JavaVMInitArgs*)args;
    static const char archivePrefix[] = "-XX:SharedArchiveFile=";
    int dump = 0;
    const char* archive = NULL;
    for (jint i = 0; i < init->nOptions; i++) {
        const char* option = init->options[i].optionString;
        if (strcmp(option, "-Xshare:dump") == 0) dump = 1;
        if (strncmp(option, archivePrefix, sizeof archivePrefix - 1) == 0) archive = option + sizeof archivePrefix - 1;
    }
    *vm = 0;
    *env = 0;
    if (dump && archive != NULL) return FakeDump(archive);
    return JNI_ERR;
}
