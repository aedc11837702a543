// The option scanner: what one argument among the launcher options is. The
// VM selection, the expansion of argument files and JDK_JAVA_OPTIONS, and
// the option parser all ask it, so that which options take a value, which
// name what to run and which the launcher answers itself is written here
// once. The Java 9 forms count only on a runtime of Java 9 or later; on any
// other each of them is an option like any other.
#ifndef OPTIONSCAN_H
#define OPTIONSCAN_H

// An option that takes a value, as the next argument or after '='.
struct ValueOption {
    const char* name;     // as typed: "-cp", "--add-opens", "-p"
    const char* vmName;   // the VM option's name the value goes with; NULL for a class path
    const char* missing;  // the message when the value is missing, with one "%s" for the option
    bool equalsForm;      // whether "<name>=<value>" is a form of it ("-p=x" is not)
    bool modern;          // a Java 9 form
};

// What the launcher does itself for an option it answers or takes.
enum LauncherAnswer {
    answerUsage,                // -help, -h, -?, --help: the usage text, then the end
    answerNonStandardUsage,     // -X, --help-extra: the non-standard options text, then the end
    answerJpifHelp,             // -jpifhelp
    answerExeJarHelp,           // -exejarhelp
    answerFullVersion,          // -fullversion: the full version line, then the end
    answerVersion,              // -version, --version: the VM's version, then the end
    answerShowVersion,          // -showversion, --show-version: the VM's version, then the application
    answerDisableArgumentFiles  // --disable-@files: no argument files from here on
};

enum ArgumentKind {
    argumentOption,        // any other option: for the VM (translated or as it is), or a VM's name
    argumentTarget,        // no '-' first: the class to run; what follows is the application's
    argumentJar,           // -jar: the next argument is the jar to run
    argumentModule,        // -m, --module: the next argument is the module to run
    argumentJoinedModule,  // --module=<module>[/<class>]: the module to run
    argumentValue,         // an option whose value is the next argument
    argumentJoinedValue,   // "<name>=<value>" of such an option
    argumentAlternateVm,   // -XXaltjvm=<dir>, -J-XXaltjvm=<dir>: the VM library's directory
    argumentAnswer,        // an option the launcher answers or takes itself
    // --class-data-cache, --class-data-cache=clear (value "clear"): the
    // class-data cache's option, the launcher's own on a runtime whose
    // release file gives its Java version and else an option for the VM
    argumentClassData
};

struct ScannedArgument {
    ArgumentKind kind;
    const ValueOption* option;  // argumentValue and argumentJoinedValue
    const char* value;          // into the argument: a joined value, the module, the VM's directory,
                                // "clear" of the class-data cache's option
    LauncherAnswer answer;      // argumentAnswer
    bool toStandardOutput;      // the Java 9 forms of the version and help options
};

// What arg is; modern says whether the runtime reads the Java 9 forms.
ScannedArgument ScanArgument(const char* arg, bool modern);

// Whether an answer ends the launch before anything runs (everything but
// -showversion and --disable-@files): such an option may not stand in
// JDK_JAVA_OPTIONS.
bool AnswerEndsLaunch(LauncherAnswer answer);

#endif
