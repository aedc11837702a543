// The long options of Java 9 and later runtimes that take a value. Each but
// the class path's becomes one VM option "<name>=<value>": the VMs take
// that form through JNI_CreateJavaVM and refuse the two-argument one.
#include <string.h>

#include "vmstart/modernoptions.h"

// Recognizes the value-taking options and the module options by comparing one argument's text with
// a fixed table or with literals. The two table lookups divide the work by form: one wants the
// bare name, the other the name with '=' and a value behind it. Both return pointers into this
// static table, so a caller must not free the result, and a joined value lives only as long as the
// argument it points into.
static const ValueOption valueOptions[] = {
    {"--class-path", NULL, "%s requires class path specification", true},
    {"--module-path", "--module-path", "%s requires module path specification", true},
    {"-p", "--module-path", "%s requires module path specification", false},
    {"--upgrade-module-path", "--upgrade-module-path", "%s requires module path specification", true},
    {"--add-modules", "--add-modules", "%s requires modules to be specified", true},
    {"--limit-modules", "--limit-modules", "%s requires modules to be specified", true},
    {"--add-exports", "--add-exports", "%s requires export specification", true},
    {"--add-opens", "--add-opens", "%s requires opens specification", true},
    {"--add-reads", "--add-reads", "%s requires reads specification", true},
    {"--patch-module", "--patch-module", "%s requires module patch specification", true},
    {"--enable-native-access", "--enable-native-access", "%s requires modules to be specified", true},
};

const ValueOption* SeparateValueOption(const char* text) {
    for (size_t i = 0; i < sizeof valueOptions / sizeof valueOptions[0]; i++)
        if (strcmp(text, valueOptions[i].name) == 0) return &valueOptions[i];
    return NULL;
}

const ValueOption* JoinedValueOption(const char* text, const char** value) {
    for (size_t i = 0; i < sizeof valueOptions / sizeof valueOptions[0]; i++) {
        const ValueOption* option = &valueOptions[i];
        size_t length = strlen(option->name);
        // The '=' must stand right after the name, or a longer option would match its prefix:
        // "--add-modules-x=y" has '-' there. "-p=x" fails on equalsForm and gives NULL, with
        // *value left unset.
        if (option->equalsForm && strncmp(text, option->name, length) == 0 && text[length] == '=') {
            *value = text + length + 1;
            return option;
        }
    }
    return NULL;
}

bool IsModuleOption(const char* text) {
    return strcmp(text, "-m") == 0 || strcmp(text, "--module") == 0;
}

bool IsJoinedModuleOption(const char* text, const char** value) {
    // 9 is the length of "--module=", so "--module=m/c" gives "m/c". A bare "--module=" still
    // returns true, with an empty value.
    if (strncmp(text, "--module=", 9) != 0) return false;
    *value = text + 9;
    return true;
}
