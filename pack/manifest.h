// The application manifest the pack command writes: the launcher's own
// (platform/win32/resources/launcher.manifest) with the execution level
// asked for and, when asked, the UTF-8 code page.
#ifndef MANIFEST_H
#define MANIFEST_H

// The execution levels a manifest can ask for.
bool IsExecutionLevel(const char* level);

// The manifest's text (UTF-8, made with AllocOrExit): level is one of the
// execution levels; utf8 adds activeCodePage UTF-8. With asInvoker and no
// UTF-8 it is the launcher's own manifest byte for byte.
char* ManifestText(const char* level, bool utf8);

#endif
