// The application description: the jpif file, the jars path and the start
// mode that turns either into an ordinary command line. Each reader takes
// the executable's path from its caller.
#ifndef APPDESC_H
#define APPDESC_H

#include <stddef.h>
#include <stdint.h>

#include "appdesc/launchrecord.h"
#include "services/arglist.h"

// The most rows a jpif file gives; rows after them are ignored with a
// warning.
enum { maxJpifRows = 100 };

// Copies of a jpif file's rows (comments left out), in file order.
struct JpifRows {
    char* rows[maxJpifRows];
    int count;
};

// The size of this launcher's executable with nothing appended to it; the
// build records it for each executable it makes.
extern const uint32_t plainLauncherSize;

// Ends the launch with its box and status 6 when the executable's path
// holds characters the process's code page cannot write: executablePath,
// that path as the code page writes it ('?' for each such character),
// then names no file, and every later stage would read another file or
// none. The box shows executablePath; the launch log, the path in UTF-8.
void CheckExecutablePathCodePage(const char* executablePath);

// Reads the jpif file beside the executable at executablePath into rows and
// returns the number of rows (0 when there is no file or it holds no rows).
int ReadJpifFile(const char* executablePath, JpifRows* rows);

// The rows of a jpif file's text (length bytes, as the host's text read
// gives them) into rows, with the warning, the trace and the launch-log
// lines of each; name is the file's path for the warning. The log also
// names a text that is not valid in the process's code page, the one the
// rows are read in: a file that looks like UTF-16, else each row the code
// page refuses. Returns the number of rows.
int ParseJpifText(const char* text, size_t length, const char* name, JpifRows* rows);

// Whether a jpif file's text (length bytes) looks like UTF-16, which the
// launcher does not read: it begins with a UTF-16 byte-order mark (FF FE or
// FE FF), or the line of its row 1 holds a NUL byte, as no text in a code
// page does.
bool JpifLooksLikeUtf16(const char* text, size_t length);

// Frees the rows; nothing may read them afterwards.
void ReleaseJpifRows(JpifRows* rows);

// The jars path of the executable at executablePath: patch.jar and every
// jar in its directory, as one class path.
char* BuildJarsPath(const char* executablePath);

// The directory whose jars the jars path lists: the executable path's text
// before its last separator (one at the very first character does not
// count; without one, the whole path).
char* JarsDirectory(const char* executablePath);

// The jars path of directory holding the jars names, in that order:
// directory's patch.jar first, then each of names.
char* JoinJarsPath(const char* directory, const ArgList* names);

// True when the launcher's own file is not of its plain size (the size its
// plain-size record holds, else plainLauncherSize), so that a jar has been
// appended to it; on a host whose executables may be signed, unless the
// file is of the plain size without a certificate table that counts (see
// UnsignedImageSize).
bool HasAppendedArchive(void);

// How a runtime selector is read.
enum SelectorKind {
    selectorAsWritten,     // a jpif row 1: a text holding the file separator is a path, "N+" a least
                           // version, anything else asks the registry for the runtime 1.4
    selectorLeastVersion,  // "N+", whatever else it holds
    selectorPath           // a runtime home's path, whatever it holds
};

// What chooses the runtime, and how it reads.
struct RuntimeSelector {
    const char* text;
    SelectorKind kind;
};

// What the start mode makes of a launch: the rebuilt argument vector and
// the runtime selector (jpif row 1; in embedded-jar mode the launch
// record's runtime, else "1.4.2").
struct StartMode {
    ArgVector args;
    RuntimeSelector selector;
    // Embedded-jar mode: the jar the VM runs (the launcher's own file);
    // NULL in jpif mode.
    const char* jarPath;
    // Whether the jar's main class may ask for a least version of its own
    // when the selector finds no runtime (embedded-jar mode without a
    // runtime in a launch record).
    bool versionFromJar;
    // Embedded-jar mode: the launch record the pack command wrote into the
    // executable (empty without one); its options are in args.
    LaunchRecord record;
};

// Chooses the start mode from the jpif rows read and the executable's
// size. In jpif mode ("$JARS_PATH$" rows replaced by jarsPath) and
// embedded-jar mode (with the options of the executable's launch record
// before "-jar") it fills *mode and returns true; with neither it returns
// false.
bool ChooseStartMode(const char* executablePath, const JpifRows* rows, const char* jarsPath, ArgVector args,
                     StartMode* mode);

#endif
