// The pack command's pure parts: versions, the manifest's text, the zip
// check and the host's text as UTF-16.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/manifest.h"
#include "pack/pack.h"
#include "pack/versioninfo.h"
#include "platform/packhost.h"
#include "process.h"

TEST(Pack, VersionsOfFourNumbersUpTo65535) {
    struct Case {
        std::string text;
        bool four, shortForm;
        std::vector<uint16_t> numbers;
    };
    const std::vector<Case> cases = {
        {"1.2.3.4", true, true, {1, 2, 3, 4}},
        {"0.0.0.0", true, true, {0, 0, 0, 0}},
        {"65535.65535.65535.65535", true, true, {65535, 65535, 65535, 65535}},
        {"1.2.3", false, true, {1, 2, 3, 0}},
        {"7", false, true, {7, 0, 0, 0}},
        {"1.2.3.65536", false, false, {}},
        {"1.2.3.4.5", false, false, {}},
        {"1..3.4", false, false, {}},
        {"1.2.3.", false, false, {}},
        {"", false, false, {}},
        {"1.2.x.4", false, false, {}},
        {"001.2.3.4", true, true, {1, 2, 3, 4}},
        {"000001.2.3.4", false, false, {}},
        {" 1.2.3.4", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint16_t numbers[4] = {9, 9, 9, 9};
        EXPECT_EQ(c.four, ParseFourPartVersion(c.text.c_str(), numbers));
        bool shortForm = ParseShortVersion(c.text.c_str(), numbers);
        EXPECT_EQ(c.shortForm, shortForm);
        if (shortForm) {
            EXPECT_EQ(c.numbers, std::vector<uint16_t>(numbers, numbers + 4));
        }
    }
}

// With asInvoker and no code page the command writes the launcher's own
// manifest, byte for byte.
TEST(Pack, TheDefaultManifestIsTheLaunchersOwn) {
    char* manifest = ManifestText("asInvoker", false);
    EXPECT_EQ(ReadFile(std::string(SOURCE_DIR) + "/platform/win32/resources/launcher.manifest"), manifest);
    free(manifest);
    for (const char* level : {"asInvoker", "highestAvailable", "requireAdministrator"}) EXPECT_TRUE(IsExecutionLevel(level));
    for (const char* level : {"", "AsInvoker", "admin", "asInvoker "}) EXPECT_FALSE(IsExecutionLevel(level));
}

TEST(Pack, ZipArchivesAreTold) {
    const std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    const std::string local = std::string("PK\x03\x04", 4) + std::string(26, '\0');
    std::string central = std::string("PK\x01\x02", 4) + std::string(42, '\0');
    // One entry: its local header at 0, the central directory after it.
    std::string one = local + central + end;
    one[one.size() - 22 + 10] = 1;                        // entries
    one[one.size() - 22 + 12] = (char)central.size();     // directory size
    one[one.size() - 22 + 16] = (char)local.size();       // directory offset
    std::string commented = one;
    commented[commented.size() - 2] = 3;
    commented += "abc";
    struct Case {
        std::string label, bytes;
        bool zip;
    };
    const std::vector<Case> cases = {
        {"one entry", one, true},
        {"a comment after the end record", commented, true},
        {"a comment shorter than the end record says", commented.substr(0, commented.size() - 1), false},
        {"bytes after the end record", one + "x", false},
        {"no local header first", "x" + one.substr(1), false},
        {"a text", "Main-Class: app.Main\n", false},
        {"a directory beyond its end record", local + one.substr(one.size() - 22), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.zip, IsZipArchive((const uint8_t*)c.bytes.data(), c.bytes.size()));
    }
}

// The POSIX host reads command-line texts as UTF-8, strictly.
TEST(Pack, HostTextsBecomeUtf16) {
    struct Case {
        std::string text;
        bool valid;
        std::vector<uint16_t> units;
    };
    const std::vector<Case> cases = {
        {"My App", true, {'M', 'y', ' ', 'A', 'p', 'p'}},
        {"B\xc3\xbcro \xe2\x82\xac", true, {'B', 0xfc, 'r', 'o', ' ', 0x20ac}},
        {"\xf0\x9d\x84\x9e", true, {0xd834, 0xdd1e}},
        {"", true, {}},
        {"\xc0\xaf", false, {}},          // overlong
        {"\xed\xa0\x80", false, {}},      // a surrogate
        {"\xf4\x90\x80\x80", false, {}},  // above U+10FFFF
        {"\xe2\x82", false, {}},          // cut short
        {"\xff", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextBuffer utf16 = {NULL, 0, 0};
        EXPECT_EQ(c.valid, HostTextToUtf16(c.text.c_str(), &utf16));
        if (c.valid) {
            std::vector<uint16_t> units;
            for (size_t i = 0; i + 1 < utf16.length; i += 2)
                units.push_back((uint16_t)((uint8_t)utf16.text[i] | (uint8_t)utf16.text[i + 1] << 8));
            EXPECT_EQ(c.units, units);
        }
        free(utf16.text);
    }
}
