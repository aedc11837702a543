// The steps of the pack command (pack.h) and what they hand each other:
// the command line's checks (packargs.cpp), the image (packimage.cpp) and
// the files (packfiles.cpp), in the order Pack takes them (packsteps.cpp).
#ifndef PACKSTEPS_H
#define PACKSTEPS_H

#include <stddef.h>
#include <stdint.h>

#include "base/bytes.h"
#include "pack/pack.h"
#include "pack/packcore.h"
#include "platform/host.h"

// The jar to append: its file, open for reading, and its length.
struct JarInput {
    HostFile* file;
    uint64_t length;
};

// The versions of the request: the fixed file and product versions, and
// the texts they come from.
struct PackVersions {
    uint16_t file[4], product[4];
    const char* fileText;
    const char* productText;
};

// The version record's texts: their names and values, in the record's
// order; texts the request leaves out are not there.
struct VersionTexts {
    const char* names[8];
    Utf16Text values[8];
    size_t count;
};

// The files the command reads; those it was not asked for stay empty.
struct PackFiles {
    ByteBuffer base, icon, jpif;
    JarInput jar;
};

// ---- The command line -----------------------------------------------------

// The request's versions, its execution level, and the options that
// exclude each other; false with packError saying which is wrong.
bool CheckRequest(const PackRequest* request, PackVersions* versions);

// ---- The image ------------------------------------------------------------

// The version record's texts in UTF-16: those the request gives, and the
// defaults that come from the output's name (outName, and stem without
// its .exe) and the versions.
bool MakeVersionTexts(const PackRequest* request, const PackVersions* versions, const char* outName,
                      const char* stem, VersionTexts* texts);

// The executable's image (without the jar) from the base, the icon, the
// texts, the versions and the manifest the request asks for.
bool BuildImage(const PackRequest* request, const PackVersions* versions, const VersionTexts* texts,
                const PackFiles* files, ByteBuffer* image);

// The checksum, when the base had one, covers the whole file: the image
// and the jar after it, read in pieces.
bool SetChecksum(ByteBuffer* image, const JarInput* jar);

// ---- The files ------------------------------------------------------------

// Where the file name of path begins: after its last separator, '/' or
// the host's own.
const char* FileName(const char* path);

// The length of the name without its extension ".exe", in any case.
size_t StemLength(const char* name);

// Reads the base and the files the request names, and checks that the
// output is not the base, the icon is an icon file and the jar a zip
// archive; false with packError saying which is wrong.
bool ReadPackFiles(const PackRequest* request, PackFiles* files);

// Writes the executable (the image, then the jar when asked for) and the
// jpif file beside it, named after it, to temporary files, then puts them
// in place: an output that existed before stays as it was unless the whole
// new set is in place. The old jpif file is kept under a temporary name;
// the new one is renamed into place, then the executable, and when that
// fails the old jpif file is put back. False with packError saying why.
bool WriteOutputs(const PackRequest* request, const char* outName, const char* stem, const ByteBuffer* image,
                  const PackFiles* files);

#endif
