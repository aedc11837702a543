// The launcher's fixed texts as the tests expect them, written out once:
// the options part of the usage text and the two help texts.
#pragma once

#include <string>

// The 22 option lines that end the usage text; separator is the class-path
// separator the text names (';' on Windows, ':' on Linux).
inline std::string UsageOptionsText(char separator) {
    // Adjacent literals are joined by the compiler, and wrapping the first block in std::string
    // makes + append the separator character. A bare literal plus a char would be pointer
    // arithmetic instead. With ';' the third line reads "A ; separated list of directories, JAR
    // archives,". The separator occurs once, and the text ends with a line feed, so a caller can
    // append more text directly.
    return std::string(
               "    -cp <class search path of directories and zip/jar files>\n"
               "    -classpath <class search path of directories and zip/jar files>\n"
               "                  A ") +
           separator +
           " separated list of directories, JAR archives,\n"
           "                  and ZIP archives to search for class files.\n"
           "    -D<name>=<value>\n"
           "                  set a system property\n"
           "    -verbose[:class|gc|jni]\n"
           "                  enable verbose output\n"
           "    -version      print product version and exit\n"
           "    -showversion  print product version and continue\n"
           "    -? -help      print this help message\n"
           "    -X            print help on non-standard options\n"
           "    -ea[:<packagename>...|:<classname>]\n"
           "    -enableassertions[:<packagename>...|:<classname>]\n"
           "                  enable assertions\n"
           "    -da[:<packagename>...|:<classname>]\n"
           "    -disableassertions[:<packagename>...|:<classname>]\n"
           "                  disable assertions\n"
           "    -esa | -enablesystemassertions\n"
           "                  enable system assertions\n"
           "    -dsa | -disablesystemassertions\n"
           "                  disable system assertions\n";
}

// The lines the usage text gains on a runtime of Java 9 and later.
inline std::string ModernUsageOptionsText(char separator) {
    // The count-and-character constructor makes a one-character string; with braces the pair would
    // be taken as a list of two characters. A string is needed because the text below starts with
    // a literal, and a literal plus a char would move a pointer instead of joining text.
    const std::string s(1, separator);
    return "    --class-path <class search path of directories and zip/jar files>\n"
           "                  the same as -cp\n"
           "    -p <module path>\n"
           "    --module-path <module path>\n"
           "                  A " + s + " separated list of directories, each a directory\n"
           "                  of modules.\n"
           "    --upgrade-module-path <module path>\n"
           "                  modules that replace upgradeable modules of the runtime\n"
           "    --add-modules <module name>[,<module name>...]\n"
           "                  root modules to resolve besides the initial module\n"
           "    --limit-modules <module name>[,<module name>...]\n"
           "                  limit the universe of observable modules\n"
           "    --add-exports <module>/<package>=<target-module>(,<target-module>)*\n"
           "    --add-opens <module>/<package>=<target-module>(,<target-module>)*\n"
           "    --add-reads <module>=<target-module>(,<target-module>)*\n"
           "    --patch-module <module>=<file>(" + s + "<file>)*\n"
           "    --enable-native-access <module name>[,<module name>...]\n"
           "                  each takes its value as the next argument or after =\n"
           "    --enable-preview\n"
           "                  allow classes to depend on preview features\n"
           "    -m <module>[/<mainclass>]\n"
           "    --module <module>[/<mainclass>]\n"
           "                  the module to run, and its main class when the module\n"
           "                  records none; what follows goes to the application\n"
           "    @<argument file>\n"
           "                  the arguments the file holds, in its place\n"
           "    --disable-@files\n"
           "                  no further argument file expansion\n"
           "    --version     print product version to the output stream and exit\n"
           "    --show-version\n"
           "                  print product version to the output stream and continue\n"
           "    --help        print this help message to the output stream\n"
           "    --help-extra  print help on non-standard options to the output stream\n";
}

// "-jpifhelp" writes this.
inline const std::string& JpifHelpText() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between tests. The wording is data to compare with, spelling included: an edit here
    // changes what the tests expect of the launcher. The text opens and closes with an empty line.
    static const std::string text =
        "\n"
        "With a JPIF file you do not need a (MSDOS) BAT file\n"
        "When you specify the JRE version your jpif file\n"
        "will work on every Windows machine with the installed JRE version\n"
        "independed of the location choosen during installation.\n"
        "Make a copy of java.exe and/or javaw.exe to your program directory.\n"
        "Rename this file(s) to your application name.\n"
        "Create a text file *.jpif in the same directory and with the same name\n"
        "as the renamed java(w) file(s).\n"
        "The jpif file is also recognised when the length of the jpif file name\n"
        "is one character less than the renamed java(w).exe.\n"
        "You can install multiple JRE versions at the same machine without conflicts\n"
        "An error is printed (message box for javaw) when the specifies JRE is not found\n"
        "The command line arguments you specify when you start myapp.exe\n"
        "are send to the main method in your main class\n"
        "\n"
        "row1   JRE version (eg 1.3) or the JRE home dir\n"
        "row2   first argument\n"
        "row3   second argument\n"
        "etc.\n"
        "\n"
        "Lines starting with # are skipped.\n"
        "Warning spaces are not allowed, \"-jar app.jar\" are TWO arguments.\n"
        "\n"
        "example of jpif file.\n"
        "1.3\n"
        "-jar\n"
        "myprogram.jar\n"
        "\n";
    // Returned by reference to const, so callers share the one string; a test that wants to change
    // the text must copy it first.
    return text;
}

// "-exejarhelp" writes this.
inline const std::string& ExeJarHelpText() {
    // The same build-once arrangement as in JpifHelpText, with an object of its own. There is no
    // parameter, because the text names no path separator, unlike the usage text. Lines end in a
    // bare line feed, so a comparison with output that ends its lines in carriage return and line
    // feed has to convert one side first.
    static const std::string text =
        "\n"
        "You can create an win32 native exe with an embedded jar file\n"
        "Create a jar file with a main class specified in the manifest file\n"
        "Open a msdos prompt and execute\n"
        "copy /B java(w).exe+myapp.jar myapp.exe\n"
        "Replace \"myapp\" by your own application name\n"
        "The command line arguments you specify when you start myapp.exe\n"
        "are send to the main method in your main class\n"
        "Use javaw for a GUI application and java for a console application\n"
        "This exe file can be used as a normal jar file at none windows platforms\n"
        "Supply a unix script with your distribution\n"
        "and give the \"-jar appname.exe\" argument to the java(w)\n"
        "This version works only when the JRE 1.3 is installed\n"
        "There are no requirements to the location of the JRE\n"
        "Other installed JRE versions do not effect your program\n"
        "An error is printed (message box for javaw) when the JRE 1.3 is not found\n"
        "\n";
    return text;
}
