// The pack command: a user's own executable made from one of this
// project's Windows launchers, with the user's icon, version record and
// manifest, and the plain-size record of the file it writes, so that the
// result keeps its mode (and keeps it once signed).
#ifndef PACK_H
#define PACK_H

#include <stddef.h>
#include <stdint.h>

#include "appdesc/launchrecord.h"
#include "base/bytes.h"
#include "pack/packcore.h"

// What the command was asked to do; NULL for an option not given. The
// texts point into the command line.
struct PackRequest {
    const char* base;
    const char* out;
    const char* icon;
    const char* productName;
    const char* fileDescription;
    const char* companyName;
    const char* legalCopyright;
    const char* fileVersion;
    const char* productVersion;
    const char* originalFilename;
    const char* jar;
    const char* jpif;
    const char* executionLevel;  // "asInvoker" unless given
    const char* productVersionText;  // ProductVersion's text, when it differs from the product version
    const char* runtime;             // --runtime: "N+" or a runtime home's path (with --jar only)
    const char* options[maxLaunchOptions];  // the --option texts in order (with --jar only)
    int optionCount;
    bool utf8;
    bool classDataCache;  // --class-data-cache (with --jar only)
    bool help;  // --help: the usage, nothing else
};

// The usage text of --help.
extern const char* const packUsage;

// Reads the options (argv without the program's name) into request, each
// "--name value" but --utf8 and --help; --option may be given up to
// maxLaunchOptions times. False with packError saying why when an option
// is unknown, lacks its value, is given twice, or a required one (--base,
// --out) is missing; *usageError is then true.
bool ParsePackArguments(int argc, char** argv, PackRequest* request, bool* usageError);

// What the image is made of, besides the base's own bytes, as the pure
// part of the command takes it.
// Every pointer borrows the caller's memory for the call.
struct PackInputs {
    const uint8_t* icon;  // an icon file's bytes, or NULL to keep the base's icons
    size_t iconLength;
    const char* const* stringNames;   // the version record's texts: names
    const Utf16Text* const* strings;  // and values, in the record's order
    size_t stringCount;
    uint16_t fileVersion[4], productVersion[4];
    const char* manifest;  // the manifest's text
    const uint8_t* launchRecord;  // the launch record's bytes, or NULL for none
    size_t launchRecordLength;
};

// The executable made from the base launcher's bytes (a plain launcher of
// this project: a PE image holding a plain-size record equal to its
// length) and the inputs, without any jar: its icons, version record and
// manifest replaced, its plain-size record the length of the result.
// False with packError saying why; *notBase is then true when the base
// is not such a launcher.
bool BuildPackedImage(const uint8_t* base, size_t baseLength, const PackInputs* inputs, ByteBuffer* out,
                      bool* notBase);

// Why the --runtime or --option text cannot go into a launch record (a
// message naming it), or NULL when it can.
const char* RefusedRuntime(const char* runtime);
const char* RefusedOption(const char* option);

// True when the bytes are a zip archive: a local file header first, end
// records that FindZipEnd reads (a ZIP64 one included), and a central
// directory before them that begins with a central header, unless the
// archive has no entries.
bool IsZipArchive(const ByteSource* source);

// Runs the command: checks every input, writes the executable (and the
// jar after it, or the jpif file beside it) to temporary files in the
// output's directory and renames them into place. False with packError
// saying why, leaving nothing behind.
bool Pack(const PackRequest* request);

#endif
