// The two hosts' host.cpp read side by side: the same section headings in
// the same order, and each host service that both define in the section of
// the same heading.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "process.h"

namespace {

struct HostFile {
    std::vector<std::string> sections;               // the "// ---- ... ----" headings, in order
    std::map<std::string, std::string> sectionOf;    // each Host* function defined, and its heading
};

HostFile ReadHostFile(const std::string& host) {
    static const std::regex heading("^// ---- (.*?) -+$");
    // A definition's first line: it begins at the margin and is no
    // declaration.
    static const std::regex definition("^[A-Za-z][^;]*[ *](Host[A-Za-z0-9]*)\\([^;]*$");
    HostFile file;
    std::string text = ReadFile(std::string(SOURCE_DIR) + "/platform/" + host + "/host.cpp");
    std::string section;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::smatch match;
        if (std::regex_match(line, match, heading)) {
            section = match[1];
            file.sections.push_back(section);
        } else if (std::regex_match(line, match, definition)) {
            file.sectionOf[match[1]] = section;
        }
    }
    return file;
}

TEST(HostFiles, BothHostsHaveTheSameSectionsAndEachServiceInTheSameOne) {
    HostFile win32 = ReadHostFile("win32");
    HostFile posix = ReadHostFile("posix");
    EXPECT_FALSE(win32.sections.empty());
    EXPECT_EQ(win32.sections, posix.sections);
    for (const auto& service : win32.sectionOf) {
        auto other = posix.sectionOf.find(service.first);
        if (other != posix.sectionOf.end()) {
            EXPECT_EQ(service.second, other->second) << service.first;
        }
    }
    // Services of every kind are found in both, the ones whose definition
    // spans lines among them.
    for (const char* name : {"HostStartProcess", "HostExecutablePath", "HostReadFileAt", "HostForEachJar",
                             "HostQueryRegistryValue", "HostRunOnNewThread", "HostLoadLibrary",
                             "HostShowMessageBox", "HostQueryTimer"}) {
        EXPECT_EQ(win32.sectionOf.count(name), 1u) << name;
        EXPECT_EQ(posix.sectionOf.count(name), 1u) << name;
    }
}

}  // namespace
