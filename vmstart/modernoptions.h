// The command line of Java 9 and later runtimes: the long options that take
// a value, and the options that name a module to run. They count only on
// such a runtime (IsModernRuntime); on any other every one of them is an
// unknown option like any other, passed to the VM as it is.
#ifndef MODERNOPTIONS_H
#define MODERNOPTIONS_H

// One option that takes a value, as the next argument or after '='.
struct ValueOption {
    const char* name;       // as typed: "--add-opens", "-p"
    const char* vmName;     // the VM option's name the value goes with: "--add-opens"; NULL for the class path
    const char* missing;    // the message when the value is missing, with one "%s" for the option
    bool equalsForm;        // whether "<name>=<value>" is a form of it ("-p=x" is not)
};

// The option text names, taking its value as the next argument: the table's
// entry, or NULL. Only the separate form ("--add-opens" then the value)
// matches.
const ValueOption* SeparateValueOption(const char* text);

// The option "<name>=<value>" text is: the table's entry, with *value
// pointing into text after the '=', or NULL.
const ValueOption* JoinedValueOption(const char* text, const char** value);

// Whether text is "-m" or "--module", the options whose next argument is
// the module to run.
bool IsModuleOption(const char* text);

// Whether text is "--module=<module>[/<mainclass>]"; *value then points
// into text after the '='.
bool IsJoinedModuleOption(const char* text, const char** value);

#endif
