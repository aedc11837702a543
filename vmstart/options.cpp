// The launcher's options and the VM option list they produce.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "help/help.h"
#include "launcher/launch.h"
#include "launcher/report.h"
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

void AddCommandProperty(const char* className, const char* jarFile, int appArgc,
                        char** appArgv) {
    const char* name = className != NULL ? className : jarFile;
    if (name == NULL) return;
    static const char prefix[] = "-Dsun.java.command=";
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

enum ParseStep { nextArgument, endParsing, endLaunch };

// Handles the options that answer at once and end the launch.
static bool AnswerOption(const char* arg, int* exitStatus) {
    if (strcmp(arg, "-help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "-?") == 0) {
        ShowUsage();
        *exitStatus = 0;
    } else if (strcmp(arg, "-X") == 0) {
        *exitStatus = ShowNonStandardUsage();
    } else if (strcmp(arg, "-jpifhelp") == 0) {
        ShowJpifHelp();
        *exitStatus = 0;
    } else if (strcmp(arg, "-exejarhelp") == 0) {
        ShowExeJarHelp();
        *exitStatus = 0;
    } else if (strcmp(arg, "-fullversion") == 0) {
        fprintf(stderr, "%s full version \"%s\"\n", launcherName, "1.4");
        *exitStatus = 0;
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
    if (strcmp(arg, "-classpath") == 0 || strcmp(arg, "-cp") == 0) {
        if (*i >= argc) {
            ShowErrorWith("%s requires class path specification", arg);
            ShowUsage();
            *exitStatus = 1;
            return endLaunch;
        }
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
    *exitStatus = 1;
    bool jarFlag = false;
    int i = 0;
    while (i < *argc && (*argv)[i] != NULL && (*argv)[i][0] == '-') {
        ParseStep step = ParseOption(*argc, *argv, &i, &jarFlag, exitStatus);
        if (step == endLaunch) return false;
        if (step == endParsing) return true;
    }
    if (i >= *argc || (*argv)[i] == NULL) return true;
    char* target = (*argv)[i];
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
