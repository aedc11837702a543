// The pack command's steps in their order: the request checked, the
// inputs read, the image built and the outputs written.
#include "pack/packsteps.h"

#include <stdlib.h>
#include <string.h>

#include "pack/pack.h"
#include "platform/host.h"
#include "platform/packhost.h"

bool Pack(const PackRequest* request) {
    PackVersions versions;
    if (!CheckRequest(request, &versions)) return false;
    const char* outName = FileName(request->out);
    if (outName[0] == '\0') return PackFail("--out %s names no file", request->out);
    // The output's folder must be there: the command makes no folders. It
    // is asked without its last separator, but for a drive's root (C:\):
    // without it, C: would name the drive's current folder, not its root.
    size_t directoryLength = (size_t)(outName - request->out);
    if (directoryLength > 1) {
        char* directory = CopyTextPart(request->out, directoryLength);
        directory[directoryLength - 1] = '\0';
        if (!HostIsFullPath(directory) && HostIsFullPath(request->out))
            directory[directoryLength - 1] = request->out[directoryLength - 1];
        bool exists = HostPathExists(directory, hostPathAnyLength);
        if (!exists) PackFail("the folder %s does not exist", directory);
        free(directory);
        if (!exists) return false;
    }
    char* stem = CopyTextPart(outName, StemLength(outName));
    VersionTexts texts;
    memset(&texts, 0, sizeof texts);
    PackFiles files;
    memset(&files, 0, sizeof files);
    ByteBuffer image = {NULL, 0, 0};
    bool packed = MakeVersionTexts(request, &versions, outName, stem, &texts) && ReadPackFiles(request, &files) &&
                  BuildImage(request, &versions, &texts, &files, &image);
    if (packed) {
        packed = SetChecksum(&image, &files.jar) ? WriteOutputs(request, outName, stem, &image, &files)
                                                 : PackFail("cannot read the jar %s", request->jar);
    }
    FreeByteBuffer(&image);
    FreeByteBuffer(&files.base);
    FreeByteBuffer(&files.icon);
    if (files.jar.file != NULL) HostCloseFile(files.jar.file);
    FreeByteBuffer(&files.jpif);
    for (size_t i = 0; i < sizeof texts.values / sizeof texts.values[0]; i++) FreeByteBuffer(&texts.values[i].units);
    free(stem);
    return packed;
}
