// The pack command's image: the executable's bytes made from the base
// launcher's, with the icons, the version record, the manifest, the launch
// record and the plain-size record the command writes, and the checksum.
#include <stdlib.h>
#include <string.h>

#include "appdesc/launchrecord.h"
#include "appdesc/plainrecord.h"
#include "base/peheaders.h"
#include "pack/ico.h"
#include "pack/manifest.h"
#include "pack/pack.h"
#include "pack/packsteps.h"
#include "pack/pefile.h"
#include "pack/versioninfo.h"
#include "runtime/runtime.h"
#include "platform/host.h"
#include "platform/packhost.h"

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

static bool ToUtf16(const char* option, const char* text, Utf16Text* utf16) {
    if (!HostTextToUtf16(text, &utf16->units)) return PackFail("%s is not valid text", option);
    return true;
}

bool MakeVersionTexts(const PackRequest* request, const PackVersions* versions, const char* outName,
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

bool BuildImage(const PackRequest* request, const PackVersions* versions, const VersionTexts* texts,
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

bool SetChecksum(ByteBuffer* image, const JarInput* jar) {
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
