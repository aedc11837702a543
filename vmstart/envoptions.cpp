// Splitting the text of JDK_JAVA_OPTIONS into options.
#include "vmstart/envoptions.h"

#include <stdlib.h>
#include <string.h>

#include "base/text.h"

static bool IsOptionSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool SplitJavaOptions(const char* text, ArgList* args) {
    // Options already appended when an unclosed quote turns up are removed back to this count: for
    // a 'b the a is freed again, while the caller's earlier arguments stay.
    int countBefore = args->count;
    TextBuffer option = {NULL, 0, 0};
    const char* p = text;
    for (;;) {
        while (IsOptionSpace(*p)) p++;
        if (*p == '\0') break;
        option.length = 0;
        AppendText(&option, "", 0);
        // Each pass takes one quoted part or one plain run, so -Da="x y"z is built from -Da=, x y
        // and z.
        while (*p != '\0' && !IsOptionSpace(*p)) {
            if (*p == '"' || *p == '\'') {
                const char* close = strchr(p + 1, *p);
                if (close == NULL) {
                    free(option.text);
                    TruncateArgList(args, countBefore);
                    return false;
                }
                AppendText(&option, p + 1, (size_t)(close - (p + 1)));
                p = close + 1;
            } else {
                const char* end = p + 1;
                while (*end != '\0' && !IsOptionSpace(*end) && *end != '"' && *end != '\'') end++;
                AppendText(&option, p, (size_t)(end - p));
                p = end;
            }
        }
        // Reached even when the length is 0, which keeps "" as an option. The list gets a copy
        // because the buffer is reused.
        AppendArg(args, CopyTextPart(option.text, option.length));
    }
    free(option.text);
    return true;
}
