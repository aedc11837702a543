// The launcher's options and the VM option list they produce.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "help/help.h"
#include "services/launchlog.h"
#include "services/report.h"
#include "services/status.h"
#include "vmstart/argwalk.h"
#include "vmstart/classpath.h"
#include "vmstart/optionscan.h"
#include "vmstart/vmstart.h"

void AppendVmOption(VmOptionList* list, char* optionString, void* extraInfo) {
    // The list grows to 4 options first, then doubles.
    GrowItems(&list->options, list->count, list->count + 1, &list->capacity, 4);
    list->options[list->count].optionString = optionString;
    list->options[list->count].extraInfo = extraInfo;
    list->count++;
}

void AddClassPathOption(VmOptionList* list, const char* path) {
    if (list->classPathOptions == 0) list->firstClassPathOption = list->count;
    AppendVmOption(list, FormatText("-Djava.class.path=%s", path), NULL);
    list->classPathOptions++;
}

void ReplaceFirstClassPathOption(VmOptionList* list, const char* optionString) {
    if (list->classPathOptions == 0) return;
    list->options[list->firstClassPathOption].optionString = (char*)optionString;
}

const char* const moduleRunClassPathOption = "-Djava.class.path=";

const char* const commandPropertyPrefix = "-Dsun.java.command=";

void AddCommandProperty(VmOptionList* list, const LaunchTarget* target, ArgVector appArgs) {
    const char* name = target->className != NULL ? target->className
                       : target->jarFile != NULL ? target->jarFile
                                                 : target->module;
    if (name == NULL) return;
    list->commandName = name;
    list->commandArguments = appArgs.count;
    const char* prefix = commandPropertyPrefix;
    size_t length = strlen(prefix) + strlen(name);
    for (int i = 0; i < appArgs.count; i++) length += 1 + strlen(appArgs.values[i]);
    // Arguments are joined by single blanks, unquoted, as the property has
    // always read.
    char* command = (char*)AllocOrExit(length + 1);
    char* end = command;
    end = (char*)memcpy(end, prefix, strlen(prefix)) + strlen(prefix);
    end = (char*)memcpy(end, name, strlen(name)) + strlen(name);
    for (int i = 0; i < appArgs.count; i++) {
        *end++ = ' ';
        size_t argLength = strlen(appArgs.values[i]);
        end = (char*)memcpy(end, appArgs.values[i], argLength) + argLength;
    }
    *end = '\0';
    AppendVmOption(list, command, NULL);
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

// Where the parse stands: the arguments, the next one to look at, and what
// it has found so far.
struct OptionParse {
    ArgVector args;
    int next;
    const LaunchFacts* facts;
    VmOptionList* list;
    LaunchTarget* target;
    bool jarFlag;
    int* exitStatus;
    const char** missingValue;
    ArgWalk walk;
};

// The argument after the one just parsed, which the walk gives its place
// (a value, the module), or NULL when there is none.
static char* TakeNext(OptionParse* parse) {
    if (parse->next >= parse->args.count) return NULL;
    char* arg = parse->args.values[parse->next++];
    WalkArgument(&parse->walk, arg, NULL);
    return arg;
}

// Ends the parse for an option whose value is missing: the message names
// the option as typed.
static ParseStep MissingValue(OptionParse* parse, const char* format, const char* arg) {
    *parse->missingValue = MessageWith(format, arg);
    *parse->exitStatus = exitFailure;
    return endLaunch;
}

// A value option: a class path's value becomes a class path entry, every
// other one VM option "<name>=<value>". value is NULL when the next
// argument was missing; a joined form needs a value after its '='.
static ParseStep TakeValue(OptionParse* parse, const ValueOption* option, const char* arg, const char* value,
                           bool joined) {
    if (value == NULL || (joined && value[0] == '\0')) return MissingValue(parse, option->missing, arg);
    if (option->vmName == NULL)
        AddClassPathOption(parse->list, ClassPathForVm(value, parse->facts->release));
    else
        AppendVmOption(parse->list, FormatText("%s=%s", option->vmName, value), NULL);
    return nextArgument;
}

// The module to run ("<module>[/<mainclass>]"), from "-m", "--module" or
// "--module=": its module becomes the VM's initial module at this place of
// the option list.
static ParseStep TakeModule(OptionParse* parse, const char* arg, const char* spec) {
    if (spec == NULL || spec[0] == '\0' || spec[0] == '/')
        return MissingValue(parse, "%s requires module name", arg);
    parse->target->module = spec;
    const char* slash = strchr(spec, '/');
    size_t length = slash != NULL ? (size_t)(slash - spec) : strlen(spec);
    AppendVmOption(parse->list, FormatText("-Djdk.module.main=%.*s", (int)length, spec), NULL);
    // The class named after the module, as java gives it to the VM.
    if (slash != NULL) AppendVmOption(parse->list, FormatText("-Djdk.module.main.class=%s", slash + 1), NULL);
    return moduleNamed;
}

// What the launcher does for an option it answers or takes itself.
static ParseStep Answer(OptionParse* parse, const ScannedArgument* scanned) {
    int* exitStatus = parse->exitStatus;
    switch (scanned->answer) {
        case answerUsage:
            ShowUsage(parse->facts);
            *exitStatus = exitSuccess;
            return endLaunch;
        case answerNonStandardUsage:
            *exitStatus = ShowNonStandardUsage(parse->facts);
            return endLaunch;
        case answerJpifHelp:
            ShowJpifHelp();
            *exitStatus = exitSuccess;
            return endLaunch;
        case answerExeJarHelp:
            ShowExeJarHelp();
            *exitStatus = exitSuccess;
            return endLaunch;
        case answerFullVersion:
            fprintf(stderr, "%s full version \"%s\"\n", parse->facts->launcherName,
                    FullVersionText(parse->facts->release));
            *exitStatus = exitSuccess;
            return endLaunch;
        case answerVersion:
            parse->target->versionOnly = true;
            if (scanned->toStandardOutput) parse->target->versionToStandardOutput = true;
            return endParsing;
        case answerShowVersion:
            parse->target->versionAndRun = true;
            if (scanned->toStandardOutput) parse->target->versionToStandardOutput = true;
            return nextArgument;
        case answerDisableArgumentFiles:
            break;
    }
    return nextArgument;
}

// An option for the VM, translated into its spelling where the launcher's
// old options have another.
static void PassOn(OptionParse* parse, char* arg) {
    const char* translation;
    if ((translation = TranslatedOption(arg)) != NULL) {
        AppendVmOption(parse->list, (char*)translation, NULL);
    } else if (TextBegins(arg, "-prof")) {
        AppendVmOption(parse->list, ProfilerOption(arg), NULL);
    } else if (TextBegins(arg, "-ss") || TextBegins(arg, "-oss") || TextBegins(arg, "-ms") ||
               TextBegins(arg, "-mx")) {
        AppendVmOption(parse->list, FormatText("-X%s", arg + 1), NULL);
    } else if (IsRetiredOption(arg)) {
        fprintf(stderr, "Warning: %s option is no longer supported.\n", arg);
    } else {
        AppendVmOption(parse->list, arg, NULL);
    }
}

// The class-data cache's option, which the launcher takes itself on a
// runtime that tells its Java version; false where it is the VM's.
static bool TakeClassDataOption(OptionParse* parse, const ScannedArgument* scanned) {
    if (parse->facts->release->javaVersion == NULL) return false;
    parse->target->classData = scanned->value == NULL ? classDataKept : classDataCleared;
    return true;
}

// Examines one option, which the walk has just scanned.
static ParseStep ParseOption(OptionParse* parse, const ScannedArgument* scanned) {
    char* arg = parse->args.values[parse->next++];
    switch (scanned->kind) {
        case argumentValue:
            return TakeValue(parse, scanned->option, arg, TakeNext(parse), false);
        case argumentJoinedValue:
            return TakeValue(parse, scanned->option, arg, scanned->value, true);
        case argumentModule:
            return TakeModule(parse, arg, TakeNext(parse));
        case argumentJoinedModule:
            return TakeModule(parse, arg, scanned->value);
        case argumentJar:
            parse->jarFlag = true;
            return nextArgument;
        case argumentAnswer:
            if (scanned->answer != answerDisableArgumentFiles) return Answer(parse, scanned);
            PassOn(parse, arg);
            return nextArgument;
        case argumentClassData:
            if (!TakeClassDataOption(parse, scanned)) PassOn(parse, arg);
            return nextArgument;
        default:
            PassOn(parse, arg);
            return nextArgument;
    }
}

bool ParseLauncherOptions(ArgVector args, const LaunchFacts* facts, VmOptionList* list, LaunchTarget* target,
                          ArgVector* appArgs, int* exitStatus, const char** missingValue) {
    *exitStatus = exitFailure;
    *missingValue = NULL;
    memset(target, 0, sizeof *target);
    WalkRules rules = {IsModernRuntime(facts->release), false};
    OptionParse parse = {args, 0, facts, list, target, false, exitStatus, missingValue,
                         StartArgumentWalk(rules)};
    ScannedArgument scanned;
    while (parse.next < args.count && args.values[parse.next] != NULL &&
           WalkArgument(&parse.walk, args.values[parse.next], &scanned) == placeOption) {
        ParseStep step = ParseOption(&parse, &scanned);
        if (step == endLaunch) return false;
        if (step == endParsing) {
            // Only the version is reported: nothing runs, and the rest of
            // the vector stays as it is.
            *appArgs = args;
            return true;
        }
        if (step == moduleNamed) {
            // Everything after the module goes to the application.
            LogLine("module to run: %s", target->module);
            appArgs->count = args.count - parse.next;
            appArgs->values = args.values + parse.next;
            return true;
        }
    }
    int i = parse.next;
    if (i >= args.count || args.values[i] == NULL) {
        // Nothing to run is named: the run shows the usage text.
        *appArgs = args;
        return true;
    }
    char* run = args.values[i];
    LogLine("%s to run: %s", parse.jarFlag ? "jar" : "class", run);
    if (parse.jarFlag)
        target->jarFile = run;
    else
        target->className = run;
    appArgs->count = args.count - i - 1;
    appArgs->values = args.values + i + 1;
    return true;
}
