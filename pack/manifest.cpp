// The application manifest's text.
#include "pack/manifest.h"

#include <string.h>

#include "base/text.h"

// Decides which execution levels are accepted and builds the manifest around one of them.
// CheckRequest in the pack command runs the case-sensitive test first, and BuildImage later has
// the text made, hands it on as a resource and frees it.
bool IsExecutionLevel(const char* level) {
    return strcmp(level, "asInvoker") == 0 || strcmp(level, "highestAvailable") == 0 ||
           strcmp(level, "requireAdministrator") == 0;
}

// The level goes into the XML attribute without escaping, so it has to have passed
// IsExecutionLevel. The template is a printf format with two conversions, level and then the code
// page line; a literal percent sign added to it would have to be doubled. The code page element
// brings its own indentation and line feed, which is why the second %s has neither.
char* ManifestText(const char* level, bool utf8) {
    return FormatText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
        "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
        "    <security>\n"
        "      <requestedPrivileges>\n"
        "        <requestedExecutionLevel level=\"%s\" uiAccess=\"false\"/>\n"
        "      </requestedPrivileges>\n"
        "    </security>\n"
        "  </trustInfo>\n"
        "  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">\n"
        "    <application>\n"
        "      <supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>\n"
        "      <supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>\n"
        "      <supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>\n"
        "      <supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>\n"
        "      <supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>\n"
        "    </application>\n"
        "  </compatibility>\n"
        "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
        "    <windowsSettings>\n"
        "      <longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>\n"
        "%s"
        "    </windowsSettings>\n"
        "  </application>\n"
        "</assembly>\n",
        level,
        utf8 ? "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>\n"
             : "");
}
