// The pack command: its options, the image it builds and the files it
// writes.
#include "pack/pack.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "appdesc/appdesc.h"
#include "appdesc/plainrecord.h"
#include "base/peheaders.h"
#include "jar/zipend.h"
#include "pack/ico.h"
#include "pack/manifest.h"
#include "pack/pefile.h"
#include "pack/versioninfo.h"
#include "runtime/runtime.h"
#include "vmstart/optionscan.h"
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
    "  --product-version <a.b.c.d> the fixed product version, one to four numbers up to 65535, and\n"
    "                             ProductVersion (default: the file version)\n"
    "  --product-version-text <text> ProductVersion alone, a text such as 1.2.3-beta\n"
    "  --original-filename <text> OriginalFilename (default: the output's file name)\n"
    "  --jar <file.jar>           the jar to append: the executable runs it\n"
    "  --runtime <N+|path>        with --jar: a Java runtime of version N or later, or the runtime at a\n"
    "                             path (relative to the executable's folder unless full)\n"
    "  --option <text>            with --jar, repeatable: one VM option each (-Xmx1g, -Dname=value,\n"
    "                             --add-opens=module/package=ALL-UNNAMED), placed before the jar\n"
    "  --class-data-cache         with --jar: keep a class-data archive of the application in the\n"
    "                             user's cache, made after its first launch, for a faster start\n"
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
    SLOT("--product-version-text", productVersionText),
    SLOT("--original-filename", originalFilename),
    SLOT("--jar", jar),
    SLOT("--jpif", jpif),
    SLOT("--execution-level", executionLevel),
    SLOT("--runtime", runtime),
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
        if (strcmp(arg, "--class-data-cache") == 0) {
            if (request->classDataCache) return PackFail("--class-data-cache is given twice");
            request->classDataCache = true;
            continue;
        }
        if (strcmp(arg, "--option") == 0) {
            if (i + 1 == argc) return PackFail("%s needs a value", arg);
            if (request->optionCount == maxLaunchOptions)
                return PackFail("--option is given more than %d times", maxLaunchOptions);
            request->options[request->optionCount++] = argv[++i];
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

bool IsZipArchive(const ByteSource* source) {
    uint8_t start[4];
    if (source->size < 4 + 22 || !ReadSourceExactly(source, 0, start, 4) || memcmp(start, "PK\x03\x04", 4) != 0)
        return false;
    ZipEnd end;
    if (!FindZipEnd(source, &end)) return false;
    // An archive of entries begins its directory with a central header.
    uint8_t directory[4];
    return end.entryCount == 0 || (ReadSourceExactly(source, end.directoryStart, directory, 4) &&
                                   memcmp(directory, "PK\x01\x02", 4) == 0);
}

// The subsystems of a Windows program: windowed and console.
enum { subsystemWindowsGui = 2, subsystemWindowsConsole = 3 };

static ResourceId NumberId(uint16_t number) {
    ResourceId id;
    memset(&id, 0, sizeof id);
    id.number = number;
    return id;
}

static void AddResource(ItemList<Resource>* resources, uint16_t type, ResourceId name, uint16_t language,
                        const uint8_t* data, size_t size) {
    Resource* resource = AppendNewItem(resources);
    resource->type = NumberId(type);
    resource->name = name;
    resource->language = language;
    resource->data = data;
    resource->size = (uint32_t)size;
}

// What the base's resources tell: the size its plain-size record holds,
// the language of its version record and the name of its icon group.
struct BaseFacts {
    uint32_t plainSize;
    uint16_t language;
    ResourceId groupName;  // borrows the image's resource's name
};

// The new image's resources, and what the command makes for them: each
// resource borrows the base's bytes, the inputs or these parts.
struct PackedParts {
    ResourceId recordName;  // PLAINSIZE, the plain-size record's name
    ResourceId launchName;  // LAUNCH, the launch record's name
    ItemList<Resource> resources;
    ItemList<IconImage> icons;
    ByteBuffer group, version;
    uint8_t record[plainSizeRecordLength];
};

static void FreePackedParts(PackedParts* parts) {
    FreeByteBuffer(&parts->recordName.name.units);
    FreeByteBuffer(&parts->launchName.name.units);
    FreeItemList(&parts->resources);
    FreeItemList(&parts->icons);
    FreeByteBuffer(&parts->group);
    FreeByteBuffer(&parts->version);
}

// The base is a plain launcher of this project: a Windows program for x86
// or x86-64 whose plain-size record holds its length. False with packError
// saying why it is not.
static bool CheckBase(const PeImage* image, size_t baseLength, const ResourceId* recordName, BaseFacts* facts) {
    if ((image->machine != peMachineI386 && image->machine != peMachineAmd64) ||
        (image->subsystem != subsystemWindowsGui && image->subsystem != subsystemWindowsConsole))
        return PackFail("it is not a Windows program for x86 or x86-64");
    const Resource* all = image->resources.items;  // borrows the image's list
    bool recorded = false;
    facts->plainSize = 0;
    facts->language = 0x0409;
    facts->groupName = NumberId(1);
    for (size_t i = 0; i < image->resources.count; i++) {
        if (ResourceIs(&all[i], resourceData, recordName))
            recorded = ReadPlainSizeRecord(all[i].data, all[i].size, &facts->plainSize);
        if (ResourceIs(&all[i], resourceVersion, NULL)) facts->language = all[i].language;
        if (ResourceIs(&all[i], resourceIconGroup, NULL)) facts->groupName = all[i].name;
    }
    if (!recorded) return PackFail("it has no plain-size record");
    if (facts->plainSize != baseLength)
        return PackFail("something is appended to it (a jar or a signature): give the launcher as built");
    return true;
}

// The base's resources but those the command writes anew: the version
// record, the manifest, the plain-size record, and the icons when the
// inputs bring their own.
static void KeepBaseResources(const PeImage* image, const PackInputs* inputs, PackedParts* parts) {
    for (size_t i = 0; i < image->resources.count; i++) {
        const Resource* r = &image->resources.items[i];
        bool replaced = ResourceIs(r, resourceVersion, NULL) || ResourceIs(r, resourceManifest, NULL) ||
                        ResourceIs(r, resourceData, &parts->recordName) ||
                        (inputs->launchRecord != NULL && ResourceIs(r, resourceData, &parts->launchName)) ||
                        (inputs->icon != NULL && (ResourceIs(r, resourceIcon, NULL) || ResourceIs(r, resourceIconGroup, NULL)));
        if (!replaced) *AppendNewItem(&parts->resources) = *r;
    }
}

// The icon file's images as icons #1, #2, ... and the icon group that
// lists them under the base's group name; nothing without an icon file.
static bool AddIcons(const PackInputs* inputs, const BaseFacts* facts, PackedParts* parts) {
    if (inputs->icon == NULL) return true;
    if (!ReadIconFile(inputs->icon, inputs->iconLength, &parts->icons)) return false;
    ByteBuffer* group = &parts->group;
    AppendLe16(group, 0);
    AppendLe16(group, 1);
    AppendLe16(group, (uint16_t)parts->icons.count);
    for (size_t i = 0; i < parts->icons.count; i++) {
        const IconImage* icon = &parts->icons.items[i];
        AppendBytes(group, &icon->width, 1);
        AppendBytes(group, &icon->height, 1);
        AppendBytes(group, &icon->colors, 1);
        AppendZeros(group, 1);
        AppendLe16(group, icon->planes);
        AppendLe16(group, icon->bitCount);
        AppendLe32(group, icon->size);
        AppendLe16(group, (uint16_t)(i + 1));
        AddResource(&parts->resources, resourceIcon, NumberId((uint16_t)(i + 1)), facts->language, icon->data,
                    icon->size);
    }
    AddResource(&parts->resources, resourceIconGroup, facts->groupName, facts->language, group->bytes, group->length);
    return true;
}

// The version record of the inputs' versions and texts.
static bool AddVersionRecord(const PackInputs* inputs, uint16_t language, PackedParts* parts) {
    VersionString* strings = (VersionString*)AllocOrExit(sizeof(VersionString) * (inputs->stringCount + 1));
    for (size_t i = 0; i < inputs->stringCount; i++) {
        strings[i].name = inputs->stringNames[i];
        strings[i].value = inputs->strings[i];
    }
    const char* tooLong = NULL;
    bool built = BuildVersionRecord(inputs->fileVersion, inputs->productVersion, strings, inputs->stringCount,
                                    &parts->version, &tooLong);
    free(strings);
    if (!built) {
        if (tooLong != NULL) return PackFail("the text of %s is too long for the version record", tooLong);
        return PackFail("the texts together are too long for the version record");
    }
    AddResource(&parts->resources, resourceVersion, NumberId(1), language, parts->version.bytes,
                parts->version.length);
    return true;
}

// The manifest and the plain-size record added, and the image written with
// the record holding the image's own length. That length does not depend
// on the record's value: the image is laid out twice.
static bool WriteWithPlainSize(const PeImage* image, const PackInputs* inputs, uint16_t language, PackedParts* parts,
                               ByteBuffer* out) {
    AddResource(&parts->resources, resourceManifest, NumberId(1), language, (const uint8_t*)inputs->manifest,
                strlen(inputs->manifest));
    if (inputs->launchRecord != NULL)
        AddResource(&parts->resources, resourceData, parts->launchName, language, inputs->launchRecord,
                    inputs->launchRecordLength);
    WritePlainSizeRecord(1, parts->record);
    AddResource(&parts->resources, resourceData, parts->recordName, language, parts->record, sizeof parts->record);
    if (!WritePeImage(image, &parts->resources, out)) return false;
    WritePlainSizeRecord((uint32_t)out->length, parts->record);
    return WritePeImage(image, &parts->resources, out);
}

bool BuildPackedImage(const uint8_t* base, size_t baseLength, const PackInputs* inputs, ByteBuffer* out,
                      bool* notBase) {
    *notBase = true;
    PackedParts parts;
    memset(&parts, 0, sizeof parts);
    parts.recordName.named = true;
    AppendAsciiUtf16(&parts.recordName.name.units, PLAIN_SIZE_RECORD_NAME);
    parts.launchName.named = true;
    AppendAsciiUtf16(&parts.launchName.name.units, LAUNCH_RECORD_NAME);
    PeImage image;
    BaseFacts facts;
    bool built = ReadPeImage(base, baseLength, &image) && CheckBase(&image, baseLength, &parts.recordName, &facts);
    if (built) {
        *notBase = false;
        KeepBaseResources(&image, inputs, &parts);
        built = AddIcons(inputs, &facts, &parts) && AddVersionRecord(inputs, facts.language, &parts) &&
                WriteWithPlainSize(&image, inputs, facts.language, &parts, out);
    }
    FreePackedParts(&parts);
    FreePeImage(&image);
    return built;
}

// ---- The files --------------------------------------------------------------

// The most bytes the command reads of a base or an icon (16 MiB): a
// launcher and an icon file are far smaller. A jpif file is read up to the
// launcher's own limit.
enum { maxInputSize = 16 << 20 };

// The largest jar the command appends (2 GiB); it is copied in pieces,
// never held whole.
static const uint64_t maxJarSize = (uint64_t)2 << 30;

// Reads the file at path, as stored, into bytes; false with packError
// naming the file (what it is, for the command's message) when it cannot be
// opened, is no regular file, or is longer than limit.
static bool ReadInput(const char* what, const char* path, uint64_t limit, ByteBuffer* bytes) {
    HostReadResult result = HostReadWholeFile(path, hostBytes, limit, hostLimitRefuses, bytes);
    if (result == hostReadTooLarge)
        return PackFail("cannot read the %s %s: it is longer than %d MiB", what, path, (int)(limit >> 20));
    if (result == hostReadNotOpened) return PackFail("cannot read the %s %s", what, path);
    return true;
}

// Where the file name of path begins: after its last separator, '/' or
// the host's own.
static const char* FileName(const char* path) {
    const char* separator = LastOf(path, "/" HOST_FILE_SEPARATOR_TEXT);
    return separator != NULL ? separator + 1 : path;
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
static HostNewFile* CreateTemporary(const char* path, bool executable, char** temporary) {
    for (int attempt = 0; attempt < 100; attempt++) {
        char* name = FormatText("%s.pack-%d.tmp", path, attempt);
        HostNewFile* file = HostCreateNewFile(name, executable);
        if (file != NULL) {
            *temporary = name;
            return file;
        }
        free(name);
    }
    return NULL;
}

// The jar to append: its file, open for reading, and its length.
struct JarInput {
    HostFile* file;
    uint64_t length;
};

// Writes the image, and the jar after it, to a temporary file beside path;
// its name in *temporary, or false with nothing left behind.
static bool WriteTemporary(const char* path, const ByteBuffer* image, const JarInput* jar, bool executable,
                           char** temporary) {
    HostNewFile* file = CreateTemporary(path, executable, temporary);
    if (file == NULL) return PackFail("cannot create a file beside %s", path);
    bool written = HostWriteNewFile(file, image->bytes, image->length);
    if (jar != NULL && jar->file != NULL) {
        uint8_t* piece = (uint8_t*)AllocOrExit(1 << 20);
        for (uint64_t at = 0; written && at < jar->length;) {
            size_t wanted = jar->length - at < (1u << 20) ? (size_t)(jar->length - at) : (size_t)(1 << 20);
            size_t read = HostReadFileAt(jar->file, at, piece, wanted);
            written = read == wanted && HostWriteNewFile(file, piece, read);
            at += read;
        }
        free(piece);
    }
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

// The request's versions, its execution level, and the options that
// exclude each other; false with packError saying which is wrong.
static bool CheckRequest(const PackRequest* request, PackVersions* versions) {
    static const uint16_t defaultVersion[4] = {1, 0, 0, 0};
    memcpy(versions->file, defaultVersion, sizeof versions->file);
    versions->fileText = request->fileVersion != NULL ? request->fileVersion : "1.0.0.0";
    if (!ParseFourPartVersion(versions->fileText, versions->file))
        return PackFail("--file-version %s is not a version a.b.c.d of numbers up to 65535", versions->fileText);
    // The product version is the fixed product version too; its text alone
    // may say more (1.2.3-beta).
    memcpy(versions->product, versions->file, sizeof versions->file);
    if (request->productVersion != NULL && !ParseShortVersion(request->productVersion, versions->product))
        return PackFail("--product-version %s is not a version of one to four numbers up to 65535 (a text such "
                        "as 1.2.3-beta goes to --product-version-text)",
                        request->productVersion);
    versions->productText = request->productVersionText != NULL ? request->productVersionText
                            : request->productVersion != NULL   ? request->productVersion
                                                                : versions->fileText;
    if (!IsExecutionLevel(request->executionLevel))
        return PackFail("--execution-level %s is none of asInvoker, highestAvailable and requireAdministrator",
                        request->executionLevel);
    if (request->jar != NULL && request->jpif != NULL) return PackFail("--jar and --jpif exclude each other");
    if (request->jar == NULL && request->runtime != NULL) return PackFail("--runtime goes with --jar only");
    if (request->jar == NULL && request->optionCount != 0) return PackFail("--option goes with --jar only");
    if (request->jar == NULL && request->classDataCache)
        return PackFail("--class-data-cache goes with --jar only");
    const char* refused = request->runtime != NULL ? RefusedRuntime(request->runtime) : NULL;
    for (int i = 0; i < request->optionCount && refused == NULL; i++) refused = RefusedOption(request->options[i]);
    if (refused != NULL) return PackFail("%s", refused);
    return true;
}

// Whether text is a bare version: numbers and dots, nothing else.
static bool IsBareVersion(const char* text) {
    const char* p = text;
    for (;;) {
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9') p++;
        if (*p == '\0') return true;
        if (*p != '.') return false;
        p++;
    }
}

const char* RefusedRuntime(const char* runtime) {
    if (runtime[0] == '\0') return "--runtime needs a least version N+ or a runtime's path";
    if (strlen(runtime) > maxLaunchEntryLength) return "--runtime is too long for the launch record";
    if (IsBareVersion(runtime))
        return FormatText("--runtime %s is a version, not a path: write %s+ for Java %s or later", runtime, runtime,
                          runtime);
    return NULL;
}

const char* RefusedOption(const char* option) {
    if (strlen(option) > maxLaunchEntryLength)
        return FormatText("--option %.40s... is longer than %d bytes", option, maxLaunchEntryLength);
    ScannedArgument scanned = ScanArgument(option, true);
    switch (scanned.kind) {
        case argumentTarget:
            return FormatText("--option %s is no VM option: each one begins with -", option);
        case argumentJar:
        case argumentModule:
        case argumentJoinedModule:
            return FormatText("--option %s names what to run: the executable runs its own jar", option);
        case argumentValue:
            return FormatText("--option %s takes its value from the next argument: give both in one text, "
                              "such as --add-opens=java.base/java.lang=ALL-UNNAMED",
                              option);
        case argumentAnswer:
            return FormatText("--option %s is answered by the launcher itself, not given to the VM", option);
        default:
            return NULL;
    }
}

// The version record's texts in UTF-16: those the request gives, and the
// defaults that come from the output's name (outName, and stem without
// its .exe) and the versions.
static bool MakeVersionTexts(const PackRequest* request, const PackVersions* versions, const char* outName,
                             const char* stem, VersionTexts* texts) {
    const char* productName = request->productName != NULL ? request->productName : stem;
    struct {
        const char* name;
        const char* option;
        const char* value;
    } fields[] = {
        {"CompanyName", "--company-name", request->companyName},
        {"FileDescription", "--file-description",
         request->fileDescription != NULL ? request->fileDescription : productName},
        {"FileVersion", "--file-version", versions->fileText},
        {"InternalName", "--out", stem},
        {"LegalCopyright", "--legal-copyright", request->legalCopyright},
        {"OriginalFilename", "--original-filename",
         request->originalFilename != NULL ? request->originalFilename : outName},
        {"ProductName", "--product-name", productName},
        {"ProductVersion", "--product-version", versions->productText},
    };
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; i++) {
        if (fields[i].value == NULL) continue;
        if (!ToUtf16(fields[i].option, fields[i].value, &texts->values[texts->count])) return false;
        texts->names[texts->count++] = fields[i].name;
    }
    return true;
}

// Reads the base and the files the request names, and checks that the
// output is not the base, the icon is an icon file and the jar a zip
// archive; false with packError saying which is wrong.
static bool ReadPackFiles(const PackRequest* request, PackFiles* files) {
    if (!ReadInput("base", request->base, maxInputSize, &files->base)) return false;
    if (HostSameFile(request->base, request->out))
        return PackFail("--out %s is the base itself", request->out);
    if (request->icon != NULL) {
        if (!ReadInput("icon", request->icon, maxInputSize, &files->icon)) return false;
        ItemList<IconImage> images = {NULL, 0, 0};
        bool read = ReadIconFile(files->icon.bytes, files->icon.length, &images);
        FreeItemList(&images);
        if (!read) return PackFail("the icon %s is not an icon file: %s", request->icon, packError);
    }
    if (request->jar != NULL) {
        files->jar.file = HostOpenFile(request->jar);
        if (files->jar.file == NULL) return PackFail("cannot read the jar %s", request->jar);
        ByteSource source = HostFileSource(files->jar.file);
        files->jar.length = source.size;
        if (files->jar.length > maxJarSize) return PackFail("the jar %s is larger than 2 GiB", request->jar);
        if (!IsZipArchive(&source)) return PackFail("the jar %s is not a zip archive", request->jar);
    }
    if (request->jpif != NULL && !ReadInput("jpif file", request->jpif, maxJpifFileSize, &files->jpif)) return false;
    return true;
}

// The executable's image (without the jar) from the base, the icon, the
// texts, the versions and the manifest the request asks for.
static bool BuildImage(const PackRequest* request, const PackVersions* versions, const VersionTexts* texts,
                       const PackFiles* files, ByteBuffer* image) {
    const Utf16Text* values[8];
    for (size_t i = 0; i < texts->count; i++) values[i] = &texts->values[i];
    PackInputs inputs;
    memset(&inputs, 0, sizeof inputs);
    inputs.icon = request->icon != NULL ? files->icon.bytes : NULL;
    inputs.iconLength = files->icon.length;
    inputs.stringNames = texts->names;
    inputs.strings = values;
    inputs.stringCount = texts->count;
    memcpy(inputs.fileVersion, versions->file, sizeof versions->file);
    memcpy(inputs.productVersion, versions->product, sizeof versions->product);
    char* manifest = ManifestText(request->executionLevel, request->utf8);
    inputs.manifest = manifest;
    // The runtime and the options of the appended jar, in a launch record.
    ByteBuffer launchRecord = {NULL, 0, 0};
    if (request->runtime != NULL || request->optionCount != 0 || request->classDataCache) {
        LaunchRecord record;
        memset(&record, 0, sizeof record);
        if (request->runtime != NULL && IsMinimumVersionSelector(request->runtime))
            record.runtimeVersion = CopyTextPart(request->runtime, strlen(request->runtime) - 1);
        else if (request->runtime != NULL)
            record.runtimePath = CopyText(request->runtime);
        for (int i = 0; i < request->optionCount; i++) AppendArg(&record.options, CopyText(request->options[i]));
        record.classDataCache = request->classDataCache;
        WriteLaunchRecord(&record, &launchRecord);
        FreeLaunchRecord(&record);
        inputs.launchRecord = launchRecord.bytes;
        inputs.launchRecordLength = launchRecord.length;
    }
    bool notBase = false;
    bool built = BuildPackedImage(files->base.bytes, files->base.length, &inputs, image, &notBase);
    free(manifest);
    FreeByteBuffer(&launchRecord);
    if (!built && notBase)
        return PackFail("the base %s is not one of this project's launchers: %s", request->base, packError);
    return built;
}

// The checksum, when the base had one, covers the whole file: the image
// and the jar after it, read in pieces.
static bool SetChecksum(ByteBuffer* image, const JarInput* jar) {
    PeImage written;
    ReadPeImage(image->bytes, image->length, &written);
    bool set = true;
    if (written.checksum != 0) {
        size_t at = PeChecksumOffset(&written);
        uint32_t sum = PeChecksumAdd(0, image->bytes, image->length, 0, at);
        if (jar->file != NULL) {
            uint8_t* piece = (uint8_t*)AllocOrExit(1 << 20);
            for (uint64_t done = 0; set && done < jar->length;) {
                size_t wanted = jar->length - done < (1u << 20) ? (size_t)(jar->length - done) : (size_t)(1 << 20);
                set = HostReadFileAt(jar->file, done, piece, wanted) == wanted;
                sum = PeChecksumAdd(sum, piece, wanted, image->length + done, at);
                done += wanted;
            }
            free(piece);
        }
        WriteLe32(image->bytes + at, PeChecksumOf(sum, image->length + jar->length));
    }
    FreePeImage(&written);
    return set;
}

// Keeps the file at path under a temporary name beside it (a second link
// to it, else a copy), so that it can be put back; *kept is NULL when
// nothing is at path. False with packError saying why.
static bool KeepOld(const char* path, char** kept) {
    *kept = NULL;
    if (!HostExistsAt(path)) return true;
    for (int attempt = 0; attempt < 100 && *kept == NULL; attempt++) {
        char* name = FormatText("%s.pack-old-%d.tmp", path, attempt);
        if (HostLinkFile(path, name)) {
            *kept = name;
            break;
        }
        if (HostExistsAt(name)) {
            free(name);
            continue;
        }
        // No second link: a copy of its bytes.
        ByteBuffer bytes = {NULL, 0, 0};
        HostNewFile* copy = NULL;
        bool copied = HostReadWholeFile(path, hostBytes, maxInputSize, hostLimitRefuses, &bytes) == hostReadWhole &&
                      (copy = HostCreateNewFile(name, false)) != NULL;
        if (copy != NULL) {
            copied = HostWriteNewFile(copy, bytes.bytes, bytes.length);
            copied = HostCloseNewFile(copy) && copied;
            if (!copied) HostRemoveFile(name);
        }
        FreeByteBuffer(&bytes);
        if (!copied) {
            free(name);
            return PackFail("cannot keep a copy of %s while it is replaced", path);
        }
        *kept = name;
    }
    if (*kept == NULL) return PackFail("cannot keep a copy of %s while it is replaced", path);
    return true;
}

// Writes the executable (the image, then the jar when asked for) and the
// jpif file beside it, named after it, to temporary files, then puts them
// in place: an output that existed before stays as it was unless the whole
// new set is in place. The old jpif file is kept under a temporary name;
// the new one is renamed into place, then the executable, and when that
// fails the old jpif file is put back. False with packError saying why.
static bool WriteOutputs(const PackRequest* request, const char* outName, const char* stem, const ByteBuffer* image,
                         const PackFiles* files) {
    char* temporary = NULL;
    if (!WriteTemporary(request->out, image, request->jar != NULL ? &files->jar : NULL, true, &temporary)) {
        free(temporary);
        return false;
    }
    char* jpifPath = NULL;
    char* jpifTemporary = NULL;
    char* kept = NULL;
    bool written = true;
    if (request->jpif != NULL) {
        size_t directory = (size_t)(outName - request->out);
        jpifPath = FormatText("%.*s%s.jpif", (int)directory, request->out, stem);
        written = WriteTemporary(jpifPath, &files->jpif, NULL, false, &jpifTemporary) && KeepOld(jpifPath, &kept);
        if (written && !HostReplaceFile(jpifTemporary, jpifPath)) written = PackFail("cannot replace %s", jpifPath);
        if (!written) {
            if (jpifTemporary != NULL) HostRemoveFile(jpifTemporary);
            HostRemoveFile(temporary);
        }
    }
    if (written && !HostReplaceFile(temporary, request->out)) {
        HostRemoveFile(temporary);
        // The old jpif file back in its place, or none when there was none.
        if (jpifPath != NULL) {
            if (kept != NULL)
                HostReplaceFile(kept, jpifPath);
            else
                HostRemoveFile(jpifPath);
        }
        written = PackFail("cannot replace %s", request->out);
    }
    if (kept != NULL) HostRemoveFile(kept);
    free(temporary);
    free(jpifPath);
    free(jpifTemporary);
    free(kept);
    return written;
}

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
        bool exists = HostExistsAt(directory);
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
