// The hosts' constants: both hostdefs.h files define the same macros in the
// same order (the Win32 one once for each Windows architecture), and the
// POSIX host's architecture constants describe the build they are part of.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "runtime/libarch.h"
#include "process.h"

namespace {

// The names of a file's #define lines, in order (the include guard left out),
// from the lines between the first line equal to from and the next line
// equal to to; all lines when from is empty.
std::vector<std::string> DefinedNames(const std::string& path, const std::string& from = "",
                                      const std::string& to = "") {
    static const std::regex define("^#define ([A-Za-z_][A-Za-z0-9_]*)");
    std::vector<std::string> names;
    bool inside = from.empty();
    std::string text = ReadFile(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!inside) {
            inside = line == from;
            continue;
        }
        if (!to.empty() && line == to) break;
        std::smatch match;
        if (std::regex_search(line, match, define) && match[1] != "HOSTDEFS_H")
            names.push_back(match[1]);
    }
    return names;
}

// Each name once, where it first appears.
std::vector<std::string> FirstAppearances(const std::vector<std::string>& names) {
    std::vector<std::string> unique;
    for (const std::string& name : names)
        if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(name);
    return unique;
}

const std::string kWin32 = std::string(SOURCE_DIR) + "/platform/win32/hostdefs.h";
const std::string kPosix = std::string(SOURCE_DIR) + "/platform/posix/hostdefs.h";

}  // namespace

TEST(HostDefs, BothHostsDefineTheSameMacrosInTheSameOrder) {
    std::vector<std::string> win32 = FirstAppearances(DefinedNames(kWin32));
    EXPECT_EQ(win32, FirstAppearances(DefinedNames(kPosix)));
    // The macros every part of the launcher relies on are among them.
    for (const char* name : {"JNICALL", "HOST_ARCH_BITS", "HOST_ARCH_NAME",
                             "HOST_OTHER_ARCH_LAUNCHER", "HOST_FILE_SEPARATOR", "HOST_VM_CONFIG_FILE"})
        EXPECT_NE(win32.end(), std::find(win32.begin(), win32.end(), name)) << name;
}

TEST(HostDefs, EachWindowsArchitectureDefinesTheSameMacros) {
    std::vector<std::string> win64 = DefinedNames(kWin32, "#ifdef _WIN64", "#else");
    std::vector<std::string> win32 = DefinedNames(kWin32, "#else", "#endif");
    EXPECT_FALSE(win64.empty());
    EXPECT_EQ(win64, win32);
}

TEST(HostDefs, PosixArchitectureConstantsDescribeThisBuild) {
    EXPECT_EQ(sizeof(void*) * 8, (size_t)HOST_ARCH_BITS);
    // The machine of this very executable, as its ELF header names it.
    const char* machine = FileLibraryMachine("/proc/self/exe");
    ASSERT_NE(machine, nullptr);
    EXPECT_STREQ(machine, HOST_ARCH_NAME);
}
