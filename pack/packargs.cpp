// The pack command's command line: its usage text, its options read into
// a request, and the checks of the request as a whole.
#include <stdlib.h>
#include <string.h>

#include "pack/manifest.h"
#include "pack/pack.h"
#include "pack/packsteps.h"
#include "pack/versioninfo.h"
#include "vmstart/optionscan.h"

// Turns the pack command's argument list into a PackRequest and decides whether the request makes
// sense before an image is built. ParsePackArguments handles the syntax: it matches names, takes
// values and stores pointers into argv, so argv must outlive the request. CheckRequest then
// handles the meaning: it fills the version numbers and texts, and rejects combinations and values
// that the later steps could not use. RefusedRuntime and RefusedOption return a message or NULL
// instead of setting packError, and CheckRequest passes their message on. The usage text is kept
// by hand beside the option table, so a new option needs a change in both.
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

// Ties an option's name to the place of its value in PackRequest, so that one piece of code can
// store all the options that take a single text.
struct OptionSlot {
    const char* name;
    size_t offset;  // of the request's field
};

// The field must be a const char* member of PackRequest, since the parser writes through its
// offset as that type.
#define SLOT(option, field) {option, offsetof(PackRequest, field)}
// The flags --help, --utf8 and --class-data-cache are handled apart because they take no value,
// and --option because it may repeat.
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

// Sets *usageError to true at the start, so that each early failure return reports a usage error;
// help and success clear it.
bool ParsePackArguments(int argc, char** argv, PackRequest* request, bool* usageError) {
    // The zeroed fields matter below: a NULL field means "not given yet", which is what the check
    // for duplicates tests.
    memset(request, 0, sizeof *request);
    *usageError = true;
    bool levelGiven = false;
    for (int i = 0; i < argc; i++) {
        const char* arg = argv[i];
        // Returns at once, before the check for --base and --out, so --help works alone. The
        // default execution level is not filled in then, and arguments after it are not looked at.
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
            // The next argument is taken as the value whatever it looks like: "--option --utf8"
            // stores the text "--utf8" and does not set the flag.
            if (i + 1 == argc) return PackFail("%s needs a value", arg);
            // Checked before the store below, which would otherwise write past the end of the
            // options array.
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
        // The slot's offset, added to the request's address in bytes, gives the field to fill.
        const char** field = (const char**)((char*)request + slot->offset);
        // An empty value counts as given too, because its pointer is not NULL.
        if (*field != NULL) return PackFail("%s is given twice", arg);
        *field = argv[++i];
        if (field == &request->executionLevel) levelGiven = true;
    }
    if (request->base == NULL) return PackFail("--base is required (launcher-pack --help lists the options)");
    if (request->out == NULL) return PackFail("--out is required (launcher-pack --help lists the options)");
    // Filled in after the loop: a default set earlier would make the first --execution-level look
    // like a second one.
    if (!levelGiven) request->executionLevel = "asInvoker";
    *usageError = false;
    return true;
}

// Fills versions on the way, with texts that borrow from the request or from literals, and stops
// at the first fault.
bool CheckRequest(const PackRequest* request, PackVersions* versions) {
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
    // The runtime, the options and the cache flag go into the launch record, which describes how
    // the appended jar is run, so they are refused without a jar.
    if (request->jar == NULL && request->runtime != NULL) return PackFail("--runtime goes with --jar only");
    if (request->jar == NULL && request->optionCount != 0) return PackFail("--option goes with --jar only");
    if (request->jar == NULL && request->classDataCache)
        return PackFail("--class-data-cache goes with --jar only");
    const char* refused = request->runtime != NULL ? RefusedRuntime(request->runtime) : NULL;
    // Stops at the first refusal, so a message about the runtime comes before one about an option.
    for (int i = 0; i < request->optionCount && refused == NULL; i++) refused = RefusedOption(request->options[i]);
    // The message goes through "%s" because it can hold the user's own text, where a percent sign
    // would be read as a format directive.
    if (refused != NULL) return PackFail("%s", refused);
    return true;
}

// Whether text is a bare version: numbers and dots, nothing else.
static bool IsBareVersion(const char* text) {
    const char* p = text;
    for (;;) {
        // Each round needs a digit first, so "17" and "17.0.2" pass, while an empty text, ".5",
        // "17." and "1..2" do not; "17+" fails at the plus sign.
        if (*p < '0' || *p > '9') return false;
        while (*p >= '0' && *p <= '9') p++;
        if (*p == '\0') return true;
        if (*p != '.') return false;
        p++;
    }
}

// Refuses "17" but lets "17+" and "jre" through. BuildImage stores a runtime that is no minimum
// version selector as a path, so a bare "17" would otherwise be recorded as a folder of that name.
const char* RefusedRuntime(const char* runtime) {
    if (runtime[0] == '\0') return "--runtime needs a least version N+ or a runtime's path";
    if (strlen(runtime) > maxLaunchEntryLength) return "--runtime is too long for the launch record";
    if (IsBareVersion(runtime))
        return FormatText("--runtime %s is a version, not a path: write %s+ for Java %s or later", runtime, runtime,
                          runtime);
    return NULL;
}

// Sorts the text with the scanner for launcher arguments and refuses the kinds that cannot stand
// as one VM option before the jar.
const char* RefusedOption(const char* option) {
    // The length is in bytes, and exactly maxLaunchEntryLength is still accepted. The message
    // shows the first 40 bytes at most, to stay readable.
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
        // Each --option becomes one entry of its own in the launch record, so an option and its
        // value must share one text.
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
