// The tables of the option scanner.
#include "vmstart/optionscan.h"

#include <string.h>

#include "base/text.h"

// The options that take a value. The long ones of Java 9 and later become
// one VM option "<name>=<value>" each (the VMs take that form through
// JNI_CreateJavaVM and refuse the two-argument one); a class path becomes
// a class-path entry.
static const ValueOption valueOptions[] = {
    {"-classpath", NULL, "%s requires class path specification", false, false},
    {"-cp", NULL, "%s requires class path specification", false, false},
    {"--class-path", NULL, "%s requires class path specification", true, true},
    {"--module-path", "--module-path", "%s requires module path specification", true, true},
    {"-p", "--module-path", "%s requires module path specification", false, true},
    {"--upgrade-module-path", "--upgrade-module-path", "%s requires module path specification", true, true},
    {"--add-modules", "--add-modules", "%s requires modules to be specified", true, true},
    {"--limit-modules", "--limit-modules", "%s requires modules to be specified", true, true},
    {"--add-exports", "--add-exports", "%s requires export specification", true, true},
    {"--add-opens", "--add-opens", "%s requires opens specification", true, true},
    {"--add-reads", "--add-reads", "%s requires reads specification", true, true},
    {"--patch-module", "--patch-module", "%s requires module patch specification", true, true},
    {"--enable-native-access", "--enable-native-access", "%s requires modules to be specified", true, true},
};

// The options the launcher answers or takes itself.
static const struct {
    const char* name;
    LauncherAnswer answer;
    // When true, the row is passed over for a runtime without the Java 9 forms. ScanArgument also
    // copies the flag to toStandardOutput, so it decides the stream as well.
    bool modern;
} answeredOptions[] = {
    {"-help", answerUsage, false},
    {"-h", answerUsage, false},
    {"-?", answerUsage, false},
    {"--help", answerUsage, true},
    {"-X", answerNonStandardUsage, false},
    {"--help-extra", answerNonStandardUsage, true},
    {"-jpifhelp", answerJpifHelp, false},
    {"-exejarhelp", answerExeJarHelp, false},
    {"-fullversion", answerFullVersion, false},
    {"-version", answerVersion, false},
    {"--version", answerVersion, true},
    {"-showversion", answerShowVersion, false},
    {"--show-version", answerShowVersion, true},
    {"--disable-@files", answerDisableArgumentFiles, true},
};

// Zeroing leaves option and value NULL, so callers of ScanArgument can test them for any kind. A
// zeroed answer equals answerUsage, the first enumerator, so answer means something only when kind
// is argumentAnswer.
static ScannedArgument Scanned(ArgumentKind kind) {
    ScannedArgument scanned;
    memset(&scanned, 0, sizeof scanned);
    scanned.kind = kind;
    return scanned;
}

// The rest of text after prefix, or NULL when text does not begin with it.
static const char* After(const char* text, const char* prefix) {
    return TextBegins(text, prefix) ? text + strlen(prefix) : NULL;
}

// The first test that matches decides, and nothing is copied: value points into arg and option
// into the static table, so arg must outlive the result. A Java 9 form met while modern is false
// matches no test and ends as argumentOption.
ScannedArgument ScanArgument(const char* arg, bool modern) {
    // An empty argument is a target too, since its first character is the terminator; a lone "-"
    // is not, and ends as argumentOption.
    if (arg[0] != '-') return Scanned(argumentTarget);
    for (size_t i = 0; i < sizeof valueOptions / sizeof valueOptions[0]; i++) {
        const ValueOption* option = &valueOptions[i];
        if (option->modern && !modern) continue;
        const char* rest = After(arg, option->name);
        if (rest == NULL) continue;
        // A bare prefix is not enough: "-cpx" leaves "x" and matches nothing here.
        // "--add-opens=a/b=c" leaves "=a/b=c" and gives the value "a/b=c", while "-p=x" is passed
        // over because its row has no equals form.
        if (rest[0] == '\0' || (option->equalsForm && rest[0] == '=')) {
            ScannedArgument scanned = Scanned(rest[0] == '\0' ? argumentValue : argumentJoinedValue);
            scanned.option = option;
            // NULL means the value is still to come as the next argument; "--add-modules=" instead
            // gives an empty string, a value that is present but empty.
            scanned.value = rest[0] == '\0' ? NULL : rest + 1;
            return scanned;
        }
    }
    if (strcmp(arg, "-jar") == 0) return Scanned(argumentJar);
    if (modern && (strcmp(arg, "-m") == 0 || strcmp(arg, "--module") == 0)) return Scanned(argumentModule);
    const char* rest;
    // The '=' belongs to the prefix, so "--module=m/a.B" yields "m/a.B" and "--module=" an empty
    // string.
    if (modern && (rest = After(arg, "--module=")) != NULL) {
        ScannedArgument scanned = Scanned(argumentJoinedModule);
        scanned.value = rest;
        return scanned;
    }
    for (size_t i = 0; i < sizeof answeredOptions / sizeof answeredOptions[0]; i++) {
        if (answeredOptions[i].modern && !modern) continue;
        if (strcmp(arg, answeredOptions[i].name) != 0) continue;
        ScannedArgument scanned = Scanned(argumentAnswer);
        scanned.answer = answeredOptions[i].answer;
        scanned.toStandardOutput = answeredOptions[i].modern;
        return scanned;
    }
    // Not tied to modern. Any other ending, such as "=x", falls through and becomes
    // argumentOption.
    if ((rest = After(arg, "--class-data-cache")) != NULL && (rest[0] == '\0' || strcmp(rest, "=clear") == 0)) {
        ScannedArgument scanned = Scanned(argumentClassData);
        scanned.value = rest[0] == '\0' ? NULL : rest + 1;
        return scanned;
    }
    if ((rest = After(arg, "-XXaltjvm=")) != NULL || (rest = After(arg, "-J-XXaltjvm=")) != NULL) {
        ScannedArgument scanned = Scanned(argumentAlternateVm);
        scanned.value = rest;
        return scanned;
    }
    return Scanned(argumentOption);
}

bool AnswerEndsLaunch(LauncherAnswer answer) {
    // Naming the two exceptions means an enumerator added later counts as ending the launch unless
    // it is listed here. Ask only for an argumentAnswer: the zeroed answer of other kinds reads as
    // answerUsage and gives true.
    return answer != answerShowVersion && answer != answerDisableArgumentFiles;
}
