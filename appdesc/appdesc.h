// The application description: the jpif file, the jars path and the start
// mode that turns either into an ordinary command line.
#ifndef APPDESC_H
#define APPDESC_H

#include <stdint.h>

// The most rows a jpif file gives; rows after them are ignored with a
// warning.
enum { maxJpifRows = 100 };

// Copies of the jpif file's rows (comments left out), in file order.
extern char* jpifRows[maxJpifRows];
extern int jpifRowCount;

// The class path of patch.jar and every jar beside the launcher.
extern char* jarsPath;

// The JRE selector: jpif row 1, or "1.4.2" in embedded-jar mode; NULL
// before the start mode is chosen.
extern const char* jreSelector;

// The size of this launcher's executable with nothing appended to it; the
// build records it for each executable it makes.
extern const uint32_t plainLauncherSize;

// Reads the jpif file beside the executable into jpifRows and returns the
// number of rows (0 when there is no file or it holds no rows).
int ReadJpifFile(void);

// Frees the rows; nothing may read them afterwards.
void ReleaseJpifRows(void);

// Fills jarsPath from the directory of the launcher's executable.
void BuildJarsPath(const char* executablePath);

// True when the launcher's own file is not of its plain size (the size its
// plain-size record holds, else plainLauncherSize), so
// that a jar has been appended to it; on a host whose executables may be
// signed, unless the file is of the plain size without a certificate table
// that counts (see UnsignedImageSize).
bool HasAppendedArchive(void);

// Chooses the start mode from the jpif rows read and the executable's
// size. In jpif mode and embedded-jar mode it sets jreSelector, replaces
// argc and argv with the rebuilt vector (NULL-terminated) and returns
// true; with neither it returns false.
bool ChooseStartMode(int rowCount, int* argc, char*** argv);

#endif
