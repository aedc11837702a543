// The pack command: its options, the image it builds and the files it
// writes.
#include "pack/pack.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appdesc/plainrecord.h"
#include "pack/ico.h"
#include "pack/manifest.h"
#include "pack/pefile.h"
#include "pack/versioninfo.h"
#include "platform/host.h"
#include "platform/packhost.h"

const char* const packUsage =
    "Usage: launcher-pack --base <launcher.exe> --out <app.exe> [options]\n"
    "Makes an application's own executable from one of the built Windows launchers.\n"
    "  --base <file>              the launcher to start from (win32 or win64, windowed or console)\n"
    "  --out <file>               the executable to write (replaced when it exists)\n"
    "  --icon <file.ico>          the application's icon, every size the file holds\n"
    "  --product-name <text>      ProductName (default: the output's name without .exe)\n"
    "  --file-description <text>  FileDescription (default: the product name)\n"
    "  --company-name <text>      CompanyName\n"
    "  --legal-copyright <text>   LegalCopyright\n"
    "  --file-version <a.b.c.d>   FileVersion and the fixed file version (default: 1.0.0.0)\n"
    "  --product-version <text>   ProductVersion (default: the file version)\n"
    "  --original-filename <text> OriginalFilename (default: the output's file name)\n"
    "  --jar <file.jar>           the jar to append: the executable runs it\n"
    "  --jpif <file.jpif>         the jpif file to copy beside the executable, named after it\n"
    "  --execution-level <level>  asInvoker (default), highestAvailable or requireAdministrator\n"
    "  --utf8                     the UTF-8 code page for the process (Windows 10 1903 and later)\n";

// ---- The command line -----------------------------------------------------

struct OptionSlot {
    const char* name;
    size_t offset;  // of the request's field
};

#define SLOT(option, field) {option, offsetof(PackRequest, field)}
static const OptionSlot optionSlots[] = {
    SLOT("--base", base),
    SLOT("--out", out),
    SLOT("--icon", icon),
    SLOT("--product-name", productName),
    SLOT("--file-description", fileDescription),
    SLOT("--company-name", companyName),
    SLOT("--legal-copyright", legalCopyright),
    SLOT("--file-version", fileVersion),
    SLOT("--product-version", productVersion),
    SLOT("--original-filename", originalFilename),
    SLOT("--jar", jar),
    SLOT("--jpif", jpif),
    SLOT("--execution-level", executionLevel),
};
#undef SLOT

bool ParsePackArguments(int argc, char** argv, PackRequest* request, bool* usageError) {
    memset(request, 0, sizeof *request);
    *usageError = true;
    bool levelGiven = false;
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        if (strcmp(arg, "--help") == 0) {
            request->help = true;
            *usageError = false;
            return true;
        }
        if (strcmp(arg, "--utf8") == 0) {
            if (request->utf8) return PackFail("--utf8 is given twice");
            request->utf8 = true;
            continue;
        }
        const OptionSlot* slot = NULL;
        for (size_t k = 0; k < sizeof optionSlots / sizeof optionSlots[0]; k++)
            if (strcmp(arg, optionSlots[k].name) == 0) slot = &optionSlots[k];
        if (slot == NULL) return PackFail("unknown option %s (launcher-pack --help lists them)", arg);
        if (i + 1 == argc) return PackFail("%s needs a value", arg);
        const char** field = (const char**)((char*)request + slot->offset);
        if (*field != NULL) return PackFail("%s is given twice", arg);
        *field = argv[++i];
        if (field == &request->executionLevel) levelGiven = true;
    }
    if (request->base == NULL) return PackFail("--base is required (launcher-pack --help lists the options)");
    if (request->out == NULL) return PackFail("--out is required (launcher-pack --help lists the options)");
    if (!levelGiven) request->executionLevel = "asInvoker";
    *usageError = false;
    return true;
}

// ---- The image ------------------------------------------------------------

bool IsZipArchive(const uint8_t* bytes, size_t length) {
    if (length < 4 + 22 || memcmp(bytes, "PK\x03\x04", 4) != 0) return false;
    // The end record is the last 22 bytes and its comment, of up to 65535.
    size_t lowest = length - 22 > 65535 ? length - 22 - 65535 : 0;
    for (size_t at = length - 22 + 1; at-- > lowest;) {
        if (memcmp(bytes + at, "PK\x05\x06", 4) != 0 || at + 22 + Get16(bytes + at + 20) != length) continue;
        uint32_t directorySize = Get32(bytes + at + 12), directoryOffset = Get32(bytes + at + 16);
        // A zip64 archive keeps the real values elsewhere.
        if (directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu) return true;
        if ((uint64_t)directoryOffset + directorySize > at) return false;
        return Get16(bytes + at + 10) == 0 || memcmp(bytes + directoryOffset, "PK\x01\x02", 4) == 0;
    }
    return false;
}

static ResourceId NumberId(uint16_t number) {
    ResourceId id;
    memset(&id, 0, sizeof id);
    id.number = number;
    return id;
}

static void AddResource(TextBuffer* resources, uint16_t type, ResourceId name, uint16_t language,
                        const uint8_t* data, size_t size) {
    Resource* resource = (Resource*)AppendItem(resources, sizeof(Resource));
    resource->type = NumberId(type);
    resource->name = name;
    resource->language = language;
    resource->data = data;
    resource->size = (uint32_t)size;
}

bool BuildPackedImage(const uint8_t* base, size_t baseLength, const PackInputs* inputs, TextBuffer* out,
                      bool* notBase) {
    *notBase = true;
    PeImage image;
    if (!ReadPeImage(base, baseLength, &image)) return false;
    if ((image.machine != 0x014c && image.machine != 0x8664) || (image.subsystem != 2 && image.subsystem != 3))
        return PackFail("it is not a Windows program for x86 or x86-64");
    ResourceId recordName;
    memset(&recordName, 0, sizeof recordName);
    recordName.named = true;
    AppendAsciiUtf16(&recordName.name, PLAIN_SIZE_RECORD_NAME);
    const Resource* all = (const Resource*)image.resources.text;  // borrows the image's list
    size_t count = ItemCount(&image.resources, sizeof(Resource));
    uint32_t plainSize = 0;
    bool recorded = false;
    uint16_t language = 0x0409;
    ResourceId groupName = NumberId(1);
    for (size_t i = 0; i < count; i++) {
        if (ResourceIs(&all[i], resourceData, &recordName))
            recorded = ReadPlainSizeRecord(all[i].data, all[i].size, &plainSize);
        if (ResourceIs(&all[i], resourceVersion, NULL)) language = all[i].language;
        if (ResourceIs(&all[i], resourceIconGroup, NULL)) groupName = all[i].name;
    }
    if (!recorded) return PackFail("it has no plain-size record");
    if (plainSize != baseLength)
        return PackFail("something is appended to it (a jar or a signature): give the launcher as built");
    *notBase = false;

    // The base's resources but those the command writes anew.
    TextBuffer resources = {NULL, 0, 0};
    for (size_t i = 0; i < count; i++) {
        const Resource* r = &all[i];
        bool replaced = ResourceIs(r, resourceVersion, NULL) || ResourceIs(r, resourceManifest, NULL) ||
                        ResourceIs(r, resourceData, &recordName) ||
                        (inputs->icon != NULL && (ResourceIs(r, resourceIcon, NULL) || ResourceIs(r, resourceIconGroup, NULL)));
        if (!replaced) *(Resource*)AppendItem(&resources, sizeof(Resource)) = *r;
    }
    TextBuffer icons = {NULL, 0, 0}, group = {NULL, 0, 0};
    if (inputs->icon != NULL) {
        if (!ReadIconFile(inputs->icon, inputs->iconLength, &icons)) return false;
        const IconImage* images = (const IconImage*)icons.text;  // borrows icons' bytes
        size_t imageCount = ItemCount(&icons, sizeof(IconImage));
        Append16(&group, 0);
        Append16(&group, 1);
        Append16(&group, (uint16_t)imageCount);
        for (size_t i = 0; i < imageCount; i++) {
            const IconImage* icon = &images[i];
            AppendBytes(&group, &icon->width, 1);
            AppendBytes(&group, &icon->height, 1);
            AppendBytes(&group, &icon->colors, 1);
            AppendZeros(&group, 1);
            Append16(&group, icon->planes);
            Append16(&group, icon->bitCount);
            Append32(&group, icon->size);
            Append16(&group, (uint16_t)(i + 1));
            AddResource(&resources, resourceIcon, NumberId((uint16_t)(i + 1)), language, icon->data, icon->size);
        }
        AddResource(&resources, resourceIconGroup, groupName, language, (const uint8_t*)group.text, group.length);
    }
    TextBuffer version = {NULL, 0, 0};
    VersionString* strings = (VersionString*)AllocOrExit(sizeof(VersionString) * (inputs->stringCount + 1));
    for (size_t i = 0; i < inputs->stringCount; i++) {
        strings[i].name = inputs->stringNames[i];
        strings[i].value = inputs->strings[i];
    }
    const char* tooLong = NULL;
    bool built = BuildVersionRecord(inputs->fileVersion, inputs->productVersion, strings, inputs->stringCount,
                                    &version, &tooLong);
    free(strings);
    if (!built) {
        if (tooLong != NULL) return PackFail("the text of %s is too long for the version record", tooLong);
        return PackFail("the texts together are too long for the version record");
    }
    AddResource(&resources, resourceVersion, NumberId(1), language, (const uint8_t*)version.text, version.length);
    AddResource(&resources, resourceManifest, NumberId(1), language, (const uint8_t*)inputs->manifest,
                strlen(inputs->manifest));
    // The record holds the length of the image it is part of, which does
    // not depend on the record's value: the image is laid out twice.
    uint8_t record[plainSizeRecordLength];
    WritePlainSizeRecord(1, record);
    AddResource(&resources, resourceData, recordName, language, record, sizeof record);
    if (!WritePeImage(&image, &resources, out)) return false;
    WritePlainSizeRecord((uint32_t)out->length, record);
    if (!WritePeImage(&image, &resources, out)) return false;
    return true;
}

// ---- The files --------------------------------------------------------------

// The whole file at path into bytes; false when it cannot be opened or read.
static bool ReadWholeFile(const char* path, TextBuffer* bytes) {
    HostFile* file = HostOpenFile(path);
    if (file == NULL) return false;
    char chunk[65536];
    size_t read;
    bytes->length = 0;
    while ((read = HostReadFileAt(file, bytes->length, chunk, sizeof chunk)) > 0) {
        AppendText(bytes, chunk, read);
        if (read < sizeof chunk) break;
    }
    HostCloseFile(file);
    if (bytes->text == NULL) AppendText(bytes, "", 0);
    return true;
}

// Where the file name of path begins: after its last separator.
static const char* FileName(const char* path) {
    const char* name = path;
    for (const char* c = path; *c != '\0'; c++)
        if (*c == '/' || *c == HOST_FILE_SEPARATOR) name = c + 1;
    return name;
}

// The length of the name without its extension ".exe", in any case.
static size_t StemLength(const char* name) {
    size_t length = strlen(name);
    if (length > 4 && name[length - 4] == '.' && (name[length - 3] | 0x20) == 'e' &&
        (name[length - 2] | 0x20) == 'x' && (name[length - 1] | 0x20) == 'e')
        return length - 4;
    return length;
}

// A new file next to path for its bytes, so that path is only ever
// replaced whole; its name in *temporary.
static HostNewFile* CreateTemporary(const char* path, char** temporary) {
    for (int attempt = 0; attempt < 100; attempt++) {
        char* name = FormatText("%s.pack-%d.tmp", path, attempt);
        HostNewFile* file = HostCreateNewFile(name);
        if (file != NULL) {
            *temporary = name;
            return file;
        }
        free(name);
    }
    return NULL;
}

// Writes the parts to a temporary file beside path; its name in
// *temporary, or false with nothing left behind.
static bool WriteTemporary(const char* path, const TextBuffer* first, const TextBuffer* second, char** temporary) {
    HostNewFile* file = CreateTemporary(path, temporary);
    if (file == NULL) return PackFail("cannot create a file beside %s", path);
    bool written = HostWriteNewFile(file, first->text, first->length) &&
                   (second == NULL || HostWriteNewFile(file, second->text, second->length));
    written = HostCloseNewFile(file) && written;
    if (!written) {
        HostRemoveFile(*temporary);
        return PackFail("cannot write %s", *temporary);
    }
    return true;
}

static bool ToUtf16(const char* option, const char* text, Utf16Text* utf16) {
    if (!HostTextToUtf16(text, &utf16->units)) return PackFail("%s is not valid text", option);
    return true;
}

bool Pack(const PackRequest* request) {
    uint16_t fileVersion[4] = {1, 0, 0, 0}, productVersion[4];
    const char* fileVersionText = request->fileVersion != NULL ? request->fileVersion : "1.0.0.0";
    if (!ParseFourPartVersion(fileVersionText, fileVersion))
        return PackFail("--file-version %s is not a version a.b.c.d of numbers up to 65535", fileVersionText);
    const char* productVersionText = request->productVersion != NULL ? request->productVersion : fileVersionText;
    // A product version of numbers is the fixed product version too; any
    // other text leaves it the file version.
    if (!ParseShortVersion(productVersionText, productVersion)) memcpy(productVersion, fileVersion, sizeof fileVersion);
    if (!IsExecutionLevel(request->executionLevel))
        return PackFail("--execution-level %s is none of asInvoker, highestAvailable and requireAdministrator",
                        request->executionLevel);
    if (request->jar != NULL && request->jpif != NULL) return PackFail("--jar and --jpif exclude each other");

    const char* outName = FileName(request->out);
    if (outName[0] == '\0') return PackFail("--out %s names no file", request->out);
    char* stem = CopyTextPart(outName, StemLength(outName));
    Utf16Text texts[8];
    memset(texts, 0, sizeof texts);
    const char* names[8];
    size_t count = 0;
    const char* productName = request->productName != NULL ? request->productName : stem;
    struct {
        const char* name;
        const char* option;
        const char* value;
    } fields[] = {
        {"CompanyName", "--company-name", request->companyName},
        {"FileDescription", "--file-description",
         request->fileDescription != NULL ? request->fileDescription : productName},
        {"FileVersion", "--file-version", fileVersionText},
        {"InternalName", "--out", stem},
        {"LegalCopyright", "--legal-copyright", request->legalCopyright},
        {"OriginalFilename", "--original-filename",
         request->originalFilename != NULL ? request->originalFilename : outName},
        {"ProductName", "--product-name", productName},
        {"ProductVersion", "--product-version", productVersionText},
    };
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) {
        if (fields[i].value == NULL) continue;
        if (!ToUtf16(fields[i].option, fields[i].value, &texts[count])) return false;
        names[count++] = fields[i].name;
    }
    const Utf16Text* values[8];
    for (size_t i = 0; i < count; i++) values[i] = &texts[i];

    TextBuffer base = {NULL, 0, 0}, icon = {NULL, 0, 0}, jar = {NULL, 0, 0}, jpif = {NULL, 0, 0};
    if (!ReadWholeFile(request->base, &base)) return PackFail("cannot read the base %s", request->base);
    if (HostSameFile(request->base, request->out))
        return PackFail("--out %s is the base itself", request->out);
    if (request->icon != NULL) {
        if (!ReadWholeFile(request->icon, &icon)) return PackFail("cannot read the icon %s", request->icon);
        TextBuffer images = {NULL, 0, 0};
        bool read = ReadIconFile((const uint8_t*)icon.text, icon.length, &images);
        free(images.text);
        if (!read) return PackFail("the icon %s is not an icon file: %s", request->icon, packError);
    }
    if (request->jar != NULL) {
        if (!ReadWholeFile(request->jar, &jar)) return PackFail("cannot read the jar %s", request->jar);
        if (!IsZipArchive((const uint8_t*)jar.text, jar.length))
            return PackFail("the jar %s is not a zip archive", request->jar);
    }
    if (request->jpif != NULL && !ReadWholeFile(request->jpif, &jpif))
        return PackFail("cannot read the jpif file %s", request->jpif);

    PackInputs inputs;
    memset(&inputs, 0, sizeof inputs);
    inputs.icon = request->icon != NULL ? (const uint8_t*)icon.text : NULL;
    inputs.iconLength = icon.length;
    inputs.stringNames = names;
    inputs.strings = values;
    inputs.stringCount = count;
    memcpy(inputs.fileVersion, fileVersion, sizeof fileVersion);
    memcpy(inputs.productVersion, productVersion, sizeof productVersion);
    inputs.manifest = ManifestText(request->executionLevel, request->utf8);
    TextBuffer image = {NULL, 0, 0};
    bool notBase = false;
    if (!BuildPackedImage((const uint8_t*)base.text, base.length, &inputs, &image, &notBase)) {
        if (notBase)
            return PackFail("the base %s is not one of this project's launchers: %s", request->base, packError);
        return false;
    }
    // The checksum, when the base had one, covers the whole file.
    PeImage written;
    ReadPeImage((const uint8_t*)image.text, image.length, &written);
    if (written.checksum != 0) {
        TextBuffer whole = {NULL, 0, 0};
        AppendText(&whole, image.text, image.length);
        AppendText(&whole, jar.text != NULL ? jar.text : "", jar.length);
        size_t at = PeChecksumOffset(&written);
        Put32((uint8_t*)image.text + at, PeChecksum((const uint8_t*)whole.text, whole.length, at));
        free(whole.text);
    }

    char* temporary = NULL;
    if (!WriteTemporary(request->out, &image, request->jar != NULL ? &jar : NULL, &temporary)) return false;
    char* jpifPath = NULL;
    char* jpifTemporary = NULL;
    if (request->jpif != NULL) {
        size_t directory = (size_t)(outName - request->out);
        jpifPath = FormatText("%.*s%s.jpif", (int)directory, request->out, stem);
        if (!WriteTemporary(jpifPath, &jpif, NULL, &jpifTemporary)) {
            HostRemoveFile(temporary);
            return false;
        }
    }
    if (!HostReplaceFile(temporary, request->out)) {
        HostRemoveFile(temporary);
        if (jpifTemporary != NULL) HostRemoveFile(jpifTemporary);
        return PackFail("cannot replace %s", request->out);
    }
    if (jpifTemporary != NULL && !HostReplaceFile(jpifTemporary, jpifPath)) {
        HostRemoveFile(jpifTemporary);
        HostRemoveFile(request->out);
        return PackFail("cannot replace %s", jpifPath);
    }
    return true;
}
