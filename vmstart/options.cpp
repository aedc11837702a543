// The launcher's options and the VM option list they produce.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "help/help.h"
#include "launcher/launch.h"
#include "launcher/launchlog.h"
#include "launcher/report.h"
#include "runtime/release.h"
#include "vmstart/modernoptions.h"
#include "vmstart/vmstart.h"

JavaVMOption* vmOptions;
int vmOptionCount;
int vmOptionCapacity;
bool versionOnly;
bool versionAndRun;

void AppendVmOption(char* optionString, void* extraInfo) {
    if (vmOptionCount == vmOptionCapacity) {
        int capacity = vmOptionCapacity == 0 ? 4 : vmOptionCapacity * 2;
        JavaVMOption* options = (JavaVMOption*)AllocOrExit(sizeof(JavaVMOption) * (size_t)capacity);
        if (vmOptionCount != 0) memcpy(options, vmOptions, sizeof(JavaVMOption) * (size_t)vmOptionCount);
        free(vmOptions);
        vmOptions = options;
        vmOptionCapacity = capacity;
    }
    vmOptions[vmOptionCount].optionString = optionString;
    vmOptions[vmOptionCount].extraInfo = extraInfo;
    vmOptionCount++;
}

void AddClassPathOption(const char* path) {
    AppendVmOption(FormatText("-Djava.class.path=%s", path), NULL);
}

const char* const commandPropertyPrefix = "-Dsun.java.command=";
const char* commandPropertyName;
int commandPropertyArguments;

void AddCommandProperty(const char* className, const char* jarFile, int appArgc,
                        char** appArgv) {
    const char* name = className != NULL ? className : jarFile != NULL ? jarFile : moduleToRun;
    if (name == NULL) return;
    commandPropertyName = name;
    commandPropertyArguments = appArgc;
    const char* prefix = commandPropertyPrefix;
    size_t length = strlen(prefix) + strlen(name);
    for (int i = 0; i < appArgc; i++) length += 1 + strlen(appArgv[i]);
    // Arguments are joined by single blanks, unquoted, as the property has
    // always read.
    char* command = (char*)AllocOrExit(length + 1);
    char* end = command;
    end = (char*)memcpy(end, prefix, strlen(prefix)) + strlen(prefix);
    end = (char*)memcpy(end, name, strlen(name)) + strlen(name);
    for (int i = 0; i < appArgc; i++) {
        *end++ = ' ';
        size_t argLength = strlen(appArgv[i]);
        end = (char*)memcpy(end, appArgv[i], argLength) + argLength;
    }
    *end = '\0';
    AppendVmOption(command, NULL);
}

static bool StartsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Old launcher options that are translated into the VM's own spelling.
static const struct {
    const char* option;
    const char* translation;
} translatedOptions[] = {
    {"-verbosegc", "-verbose:gc"},   {"-t", "-Xt"},
    {"-tm", "-Xtm"},                 {"-debug", "-Xdebug"},
    {"-noclassgc", "-Xnoclassgc"},   {"-Xfuture", "-Xverify:all"},
    {"-verify", "-Xverify:all"},     {"-verifyremote", "-Xverify:remote"},
    {"-noverify", "-Xverify:none"},
};

static const char* TranslatedOption(const char* arg) {
    for (size_t i = 0; i < sizeof translatedOptions / sizeof translatedOptions[0]; i++) {
        if (strcmp(arg, translatedOptions[i].option) == 0) return translatedOptions[i].translation;
    }
    return NULL;
}

// "-prof" profiles into java.prof; "-prof" and one separator character
// before a file name profiles into that file.
static char* ProfilerOption(const char* arg) {
    if (arg[5] == '\0') return (char*)"-Xrunhprof:cpu=old,file=java.prof";
    return FormatText("-Xrunhprof:cpu=old,file=%s", arg + 6);
}

static bool IsRetiredOption(const char* arg) {
    return strcmp(arg, "-checksource") == 0 || strcmp(arg, "-cs") == 0 ||
           strcmp(arg, "-noasyncgc") == 0;
}

enum ParseStep { nextArgument, endParsing, endLaunch, moduleNamed };

const char* moduleToRun;
bool versionToStandardOutput;

// Ends the launch for an option whose value is missing: the box naming the
// option as typed, then the usage text.
static ParseStep MissingValue(const char* format, const char* arg, int* exitStatus) {
    char* message = MessageWith(format, arg);
    LogOutcome(exitFailure, message);
    ShowError(message);
    ShowUsage();
    *exitStatus = exitFailure;
    return endLaunch;
}

// A value option of Java 9 and later: the class path's value becomes a class
// path entry, every other one VM option "<name>=<value>".
static void TakeValueOption(const ValueOption* option, const char* value) {
    if (option->vmName == NULL)
        AddClassPathOption(value);
    else
        AppendVmOption(FormatText("%s=%s", option->vmName, value), NULL);
}

// The module to run ("<module>[/<mainclass>]"), from "-m", "--module" or
// "--module=": its module becomes the VM's initial module at this place of
// the option list.
static ParseStep TakeModule(const char* arg, const char* spec, int* exitStatus) {
    if (spec == NULL || spec[0] == '\0' || spec[0] == '/')
        return MissingValue("%s requires module name", arg, exitStatus);
    moduleToRun = spec;
    const char* slash = strchr(spec, '/');
    size_t length = slash != NULL ? (size_t)(slash - spec) : strlen(spec);
    AppendVmOption(FormatText("-Djdk.module.main=%.*s", (int)length, spec), NULL);
    return moduleNamed;
}

// The options of Java 9 and later runtimes; true when arg was one of them,
// with *step what follows.
static bool ParseModernOption(int argc, char** argv, int* i, char* arg, int* exitStatus, ParseStep* step) {
    const ValueOption* option;
    const char* value;
    *step = nextArgument;
    if ((option = SeparateValueOption(arg)) != NULL) {
        if (*i >= argc) {
            *step = MissingValue(option->missing, arg, exitStatus);
        } else {
            TakeValueOption(option, argv[(*i)++]);
        }
    } else if ((option = JoinedValueOption(arg, &value)) != NULL) {
        if (value[0] == '\0')
            *step = MissingValue(option->missing, arg, exitStatus);
        else
            TakeValueOption(option, value);
    } else if (IsModuleOption(arg)) {
        *step = TakeModule(arg, *i < argc ? argv[(*i)++] : NULL, exitStatus);
    } else if (IsJoinedModuleOption(arg, &value)) {
        *step = TakeModule(arg, value, exitStatus);
    } else if (strcmp(arg, "--version") == 0) {
        versionOnly = true;
        versionToStandardOutput = true;
        *step = endParsing;
    } else if (strcmp(arg, "--show-version") == 0) {
        versionAndRun = true;
        versionToStandardOutput = true;
    } else if (strcmp(arg, "--help") == 0) {
        ShowUsage();
        *exitStatus = exitSuccess;
        *step = endLaunch;
    } else if (strcmp(arg, "--help-extra") == 0) {
        *exitStatus = ShowNonStandardUsage();
        *step = endLaunch;
    } else {
        return false;
    }
    return true;
}

// Handles the options that answer at once and end the launch.
static bool AnswerOption(const char* arg, int* exitStatus) {
    if (strcmp(arg, "-help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "-?") == 0) {
        ShowUsage();
        *exitStatus = exitSuccess;
    } else if (strcmp(arg, "-X") == 0) {
        *exitStatus = ShowNonStandardUsage();
    } else if (strcmp(arg, "-jpifhelp") == 0) {
        ShowJpifHelp();
        *exitStatus = exitSuccess;
    } else if (strcmp(arg, "-exejarhelp") == 0) {
        ShowExeJarHelp();
        *exitStatus = exitSuccess;
    } else if (strcmp(arg, "-fullversion") == 0) {
        fprintf(stderr, "%s full version \"%s\"\n", launcherName, FullVersionText());
        *exitStatus = exitSuccess;
    } else {
        return false;
    }
    return true;
}

// Examines one option (argv[*i], already known to begin with '-'), in the
// order of the option table; the first match decides.
static ParseStep ParseOption(int argc, char** argv, int* i, bool* jarFlag, int* exitStatus) {
    char* arg = argv[(*i)++];
    const char* translation;
    ParseStep modernStep;
    if (IsModernRuntime() && ParseModernOption(argc, argv, i, arg, exitStatus, &modernStep)) {
        return modernStep;
    } else if (strcmp(arg, "-classpath") == 0 || strcmp(arg, "-cp") == 0) {
        if (*i >= argc) return MissingValue("%s requires class path specification", arg, exitStatus);
        AddClassPathOption(argv[(*i)++]);
    } else if (strcmp(arg, "-jar") == 0) {
        *jarFlag = true;
    } else if (strcmp(arg, "-version") == 0) {
        versionOnly = true;
        return endParsing;
    } else if (strcmp(arg, "-showversion") == 0) {
        versionAndRun = true;
    } else if (AnswerOption(arg, exitStatus)) {
        return endLaunch;
    } else if ((translation = TranslatedOption(arg)) != NULL) {
        AppendVmOption((char*)translation, NULL);
    } else if (StartsWith(arg, "-prof")) {
        AppendVmOption(ProfilerOption(arg), NULL);
    } else if (StartsWith(arg, "-ss") || StartsWith(arg, "-oss") || StartsWith(arg, "-ms") ||
               StartsWith(arg, "-mx")) {
        AppendVmOption(FormatText("-X%s", arg + 1), NULL);
    } else if (IsRetiredOption(arg)) {
        fprintf(stderr, "Warning: %s option is no longer supported.\n", arg);
    } else {
        AppendVmOption(arg, NULL);
    }
    return nextArgument;
}

bool ParseLauncherOptions(int* argc, char*** argv, char** jarFile, char** className,
                          int* exitStatus) {
    *exitStatus = exitFailure;
    bool jarFlag = false;
    int i = 0;
    while (i < *argc && (*argv)[i] != NULL && (*argv)[i][0] == '-') {
        ParseStep step = ParseOption(*argc, *argv, &i, &jarFlag, exitStatus);
        if (step == endLaunch) return false;
        if (step == endParsing) return true;
        if (step == moduleNamed) {
            // Everything after the module goes to the application.
            LogLine("module to run: %s", moduleToRun);
            *jarFile = NULL;
            *className = NULL;
            *argv += i;
            *argc -= i;
            return true;
        }
    }
    if (i >= *argc || (*argv)[i] == NULL) return true;
    char* target = (*argv)[i];
    LogLine("%s to run: %s", jarFlag ? "jar" : "class", target);
    if (jarFlag) {
        *jarFile = target;
        *className = NULL;
    } else {
        *className = target;
        *jarFile = NULL;
    }
    *argv += i + 1;
    *argc -= i + 1;
    return true;
}
