// Usage, help and version output.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "help/help.h"
#include "platform/host.h"
#include "services/report.h"
#include "services/status.h"

// Prints the launcher's usage, help and version texts. Fixed texts sit in string tables: the
// option tables go through printf as format strings, the two help tables are written out
// unchanged, and the non-standard options text is copied from a file beside the loaded VM library.
// Version reports are produced inside the VM by calling a static Java method through JNI, so those
// functions need a running VM and the current thread's JNIEnv. They return no status; a failure
// stays behind as a pending Java exception, which the caller has to look at.
static const char* const usageOptions[] = {
    "    -cp <class search path of directories and zip/jar files>",
    "    -classpath <class search path of directories and zip/jar files>",
    "                  A %c separated list of directories, JAR archives,",
    "                  and ZIP archives to search for class files.",
    "    -D<name>=<value>",
    "                  set a system property",
    "    -verbose[:class|gc|jni]",
    "                  enable verbose output",
    "    -version      print product version and exit",
    "    -showversion  print product version and continue",
    "    -? -help      print this help message",
    "    -X            print help on non-standard options",
    "    -ea[:<packagename>...|:<classname>]",
    "    -enableassertions[:<packagename>...|:<classname>]",
    "                  enable assertions",
    "    -da[:<packagename>...|:<classname>]",
    "    -disableassertions[:<packagename>...|:<classname>]",
    "                  disable assertions",
    "    -esa | -enablesystemassertions",
    "                  enable system assertions",
    "    -dsa | -disablesystemassertions",
    "                  disable system assertions",
};

// The forms a runtime of Java 9 and later adds, after the lines above.
static const char* const modernUsageOptions[] = {
    "    --class-path <class search path of directories and zip/jar files>",
    "                  the same as -cp",
    "    -p <module path>",
    "    --module-path <module path>",
    "                  A %c separated list of directories, each a directory",
    "                  of modules.",
    "    --upgrade-module-path <module path>",
    "                  modules that replace upgradeable modules of the runtime",
    "    --add-modules <module name>[,<module name>...]",
    "                  root modules to resolve besides the initial module",
    "    --limit-modules <module name>[,<module name>...]",
    "                  limit the universe of observable modules",
    "    --add-exports <module>/<package>=<target-module>(,<target-module>)*",
    "    --add-opens <module>/<package>=<target-module>(,<target-module>)*",
    "    --add-reads <module>=<target-module>(,<target-module>)*",
    "    --patch-module <module>=<file>(%c<file>)*",
    "    --enable-native-access <module name>[,<module name>...]",
    "                  each takes its value as the next argument or after =",
    "    --enable-preview",
    "                  allow classes to depend on preview features",
    "    -m <module>[/<mainclass>]",
    "    --module <module>[/<mainclass>]",
    "                  the module to run, and its main class when the module",
    "                  records none; what follows goes to the application",
    "    @<argument file>",
    "                  the arguments the file holds, in its place",
    "    --disable-@files",
    "                  no further argument file expansion",
    "    --version     print product version to the output stream and exit",
    "    --show-version",
    "                  print product version to the output stream and continue",
    "    --help        print this help message to the output stream",
    "    --help-extra  print help on non-standard options to the output stream",
};

// Written through WriteLines, which passes each entry as data, so a percent sign here would print
// as it stands. The empty strings at both ends give the blank lines around the text.
static const char* const exeJarHelp[] = {
    "",
    "You can create an win32 native exe with an embedded jar file",
    "Create a jar file with a main class specified in the manifest file",
    "Open a msdos prompt and execute",
    "copy /B java(w).exe+myapp.jar myapp.exe",
    "Replace \"myapp\" by your own application name",
    "The command line arguments you specify when you start myapp.exe",
    "are send to the main method in your main class",
    "Use javaw for a GUI application and java for a console application",
    "This exe file can be used as a normal jar file at none windows platforms",
    "Supply a unix script with your distribution",
    "and give the \"-jar appname.exe\" argument to the java(w)",
    "This version works only when the JRE 1.3 is installed",
    "There are no requirements to the location of the JRE",
    "Other installed JRE versions do not effect your program",
    "An error is printed (message box for javaw) when the JRE 1.3 is not found",
    "",
};

// Entries are printed in array order, so the row descriptions and the sample at the end must stay
// in sequence. As with exeJarHelp, no entry is treated as a format.
static const char* const jpifHelp[] = {
    "",
    "With a JPIF file you do not need a (MSDOS) BAT file",
    "When you specify the JRE version your jpif file",
    "will work on every Windows machine with the installed JRE version",
    "independed of the location choosen during installation.",
    "Make a copy of java.exe and/or javaw.exe to your program directory.",
    "Rename this file(s) to your application name.",
    "Create a text file *.jpif in the same directory and with the same name",
    "as the renamed java(w) file(s).",
    "The jpif file is also recognised when the length of the jpif file name",
    "is one character less than the renamed java(w).exe.",
    "You can install multiple JRE versions at the same machine without conflicts",
    "An error is printed (message box for javaw) when the specifies JRE is not found",
    "The command line arguments you specify when you start myapp.exe",
    "are send to the main method in your main class",
    "",
    "row1   JRE version (eg 1.3) or the JRE home dir",
    "row2   first argument",
    "row3   second argument",
    "etc.",
    "",
    "Lines starting with # are skipped.",
    "Warning spaces are not allowed, \"-jar app.jar\" are TWO arguments.",
    "",
    "example of jpif file.",
    "1.3",
    "-jar",
    "myprogram.jar",
    "",
};

// The count must come from sizeof on the array itself, as both callers do; taken from a pointer it
// would be wrong. Each entry gets its newline here, so the tables carry none.
static void WriteLines(const char* const* lines, size_t count) {
    for (size_t i = 0; i < count; i++) printf("%s\n", lines[i]);
}

// The table must hold at least one entry, because entry 0 is read for the default VM without a
// look at count. The lines for Java 9 and later are added only when the release says the runtime
// is modern.
void ShowUsage(const LaunchFacts* facts) {
    const VmTable* table = facts->vmTable;
    printf("Usage: %s [-options] class [args...]\n"
           "           (to execute a class)\n"
           "   or  %s [-options] -jar jarfile [args...]\n"
           "           (to execute a jar file)\n"
           "\n"
           "where options include:\n",
           facts->launcherName, facts->launcherName);
    // Two passes over the same table put every selectable VM ahead of the synonyms, whatever their
    // order in the table. Entries of any other kind are listed by neither pass.
    for (int i = 0; i < table->count; i++) {
        const VmEntry* entry = &table->entries[i];
        if (entry->kind == KNOWN)
            printf("    %s\t  to select the \"%s\" VM\n", entry->name, VmTypeOf(entry));
    }
    // An alias of "-server" is shown as "server", to match the VM names without a dash in the text
    // around it.
    for (int i = 0; i < table->count; i++) {
        const VmEntry* entry = &table->entries[i];
        if (entry->kind == ALIASED_TO)
            // An alias is never empty: its first character (normally '-')
            // is dropped unseen.
            printf("    %s\t  is a synonym for the \"%s\" VM  [deprecated]\n", entry->name,
                   entry->alias + 1);
    }
    // The first entry is taken as the default whatever its kind, so reordering the table changes
    // what is announced here.
    printf("                  The default VM is %s.\n\n", VmTypeOf(&table->entries[0]));
    // Each entry is itself the printf format, so one that needs a literal percent sign must double
    // it, and %c is the only conversion it may hold, at most once. With ';' as separator the class
    // path line reads "A ; separated list". Entries without %c ignore the extra argument, which C
    // permits.
    for (size_t i = 0; i < sizeof usageOptions / sizeof usageOptions[0]; i++) {
        printf(usageOptions[i], HOST_PATH_SEPARATOR);
        printf("\n");
    }
    if (!IsModernRuntime(facts->release)) return;
    for (size_t i = 0; i < sizeof modernUsageOptions / sizeof modernUsageOptions[0]; i++) {
        printf(modernUsageOptions[i], HOST_PATH_SEPARATOR);
        printf("\n");
    }
}

// A path of this many bytes or more (Windows' MAX_PATH, kept on every
// host) counts as a file that cannot be opened, as it always has.
enum { nonStandardUsagePathSize = 260 };

char* NonStandardUsagePath(const LaunchFacts* facts) {
    const char* libraryPath = facts->vmLibraryPath != NULL ? facts->vmLibraryPath : "";
    char* library = PathFolder(libraryPath, HOST_FILE_SEPARATOR_TEXT);
    if (library == NULL) library = CopyText(libraryPath);
    char* path = FormatText("%s" HOST_FILE_SEPARATOR_TEXT "Xusage.txt", library);
    free(library);
    return path;
}

int ShowNonStandardUsage(const LaunchFacts* facts) {
    char* path = NonStandardUsagePath(facts);
    HostTextFile* file =
        strlen(path) < nonStandardUsagePathSize ? HostOpenTextFile(path) : NULL;
    if (file == NULL) {
        fprintf(stderr, "Can't open %s\n", path);
        return exitFailure;
    }
    char buffer[128];
    size_t count;
    while ((count = HostReadText(file, buffer, sizeof buffer)) > 0) fwrite(buffer, 1, count, stdout);
    HostCloseTextFile(file);
    return exitSuccess;
}

void ShowJpifHelp(void) {
    WriteLines(jpifHelp, sizeof jpifHelp / sizeof jpifHelp[0]);
}

void ShowExeJarHelp(void) {
    WriteLines(exeJarHelp, sizeof exeJarHelp / sizeof exeJarHelp[0]);
}

// Java 9 and later runtimes have no sun.misc.Version; their report comes
// from java.lang.VersionProps, written to standard error like the old one.
// When that fails too, the first failure is left pending, as without it.
static void PrintModernVmVersion(JNIEnv* env, bool toStandardError) {
    // Most JNI calls, FindClass among them, must not be made while an exception is pending. The
    // one left by a failed lookup of sun.misc.Version is therefore kept in a local reference and
    // cleared first. For --version there is normally none, and missing is NULL.
    jthrowable missing = (*env)->ExceptionOccurred(env);
    (*env)->ExceptionClear(env);
    // Each lookup returns NULL and leaves an exception pending when it fails. The method lookup is
    // skipped after a failed class lookup, so no JNI lookup runs on a null class or over a pending
    // exception.
    jclass props = (*env)->FindClass(env, "java/lang/VersionProps");
    jmethodID print = props != NULL ? (*env)->GetStaticMethodID(env, props, "print", "(Z)V") : NULL;
    // The flush comes before the call because Java writes through its own streams, not through C
    // stdio; text still buffered here could otherwise appear after the report.
    if (print != NULL) {
        FlushOutput();
        (*env)->CallStaticVoidMethod(env, props, print, (jboolean)(toStandardError ? JNI_TRUE : JNI_FALSE));
        // On success the saved exception is dropped and nothing is pending, so a missing
        // sun.misc.Version does not count as a failure once this report has been printed.
        if ((*env)->ExceptionOccurred(env) == NULL) return;
    }
    // Asked for directly (--version), the report's own failure is the one
    // left pending.
    if (missing == NULL) return;
    (*env)->ExceptionClear(env);
    (*env)->Throw(env, missing);
}

// The older class is not tried first here, so on a runtime without VersionProps.print(boolean)
// nothing is printed and the lookup's exception stays pending.
void PrintVmVersionToStandardOutput(JNIEnv* env) {
    PrintModernVmVersion(env, false);
}

// The result is either the release's own string or a literal, so the caller must not free it, and
// the first is valid only as long as the release keeps it. A modern runtime whose release has no
// runtime version also yields "1.4".
const char* FullVersionText(const RuntimeRelease* release) {
    if (IsModernRuntime(release) && release->runtimeVersion != NULL) return release->runtimeVersion;
    return "1.4";
}

// The presence of sun.misc.Version decides which report is used; the release is consulted only
// when that class cannot be found.
void PrintVmVersion(JNIEnv* env, const RuntimeRelease* release) {
    jclass version = (*env)->FindClass(env, "sun/misc/Version");
    // The exception from the failed lookup is left pending on purpose: PrintModernVmVersion picks
    // it up and restores it if its own report fails. On an older runtime it simply remains for the
    // caller.
    if (version == NULL) {
        if (IsModernRuntime(release)) PrintModernVmVersion(env, true);
        return;
    }
    jmethodID print = (*env)->GetStaticMethodID(env, version, "print", "()V");
    if (print == NULL) return;
    FlushOutput();
    (*env)->CallStaticVoidMethod(env, version, print);
}
