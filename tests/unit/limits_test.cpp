// The README's table of the files the launcher reads and their limits says
// what base/limits.h holds: each row's limit is its constants' value, and
// every constant of the header has its row.
#include <gtest/gtest.h>

#include <stdint.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/limits.h"
#include "process.h"

namespace {

// A row of the table: its first cell as the README writes it, and the
// constants that hold its limit.
struct LimitRow {
    const char* file;
    std::vector<std::pair<const char*, uint64_t>> constants;
};

const LimitRow limitRows[] = {
    {"the jpif file", {{"maxJpifFileSize", maxJpifFileSize}}},
    {"`jvm.cfg`", {{"maxVmConfigSize", maxVmConfigSize}}},
    {"a runtime's `release` file", {{"maxReleaseFileSize", maxReleaseFileSize}}},
    {"an argument file (`@file`)", {{"maxArgumentFileSize", maxArgumentFileSize}}},
    {"a manifest, in the launcher", {{"maxManifestSize", maxManifestSize}}},
    {"`launcher-pack --base`, `--icon`",
     {{"maxPackBaseSize", maxPackBaseSize}, {"maxPackIconSize", maxPackIconSize}}},
    {"`launcher-pack --jpif`", {{"maxJpifFileSize", maxJpifFileSize}}},
    {"`launcher-pack --jar`", {{"maxPackJarSize", maxPackJarSize}}},
    {"the main class's class file, in an appended jar (its version chooses the runtime)",
     {{"maxClassFileSize", maxClassFileSize}}},
    {"the jpif file `launcher-pack --jpif` replaces, when no second link to it can be made",
     {{"maxPackKeptCopySize", maxPackKeptCopySize}}},
    {"a class-data archive's record (`<key>.size`), a builder's log's first line",
     {{"maxClassDataRecordSize", maxClassDataRecordSize}}},
};

// The first two cells of each row of the table under the heading.
std::vector<std::pair<std::string, std::string>> TableRows(const std::string& text, const std::string& heading) {
    std::vector<std::pair<std::string, std::string>> rows;
    size_t at = text.find("\n" + heading + "\n");
    if (at == std::string::npos) return rows;
    at = text.find("\n|", at);
    static const std::regex row("^\\| (.*?) \\| (.*?) \\|");
    bool header = true;
    while (at != std::string::npos && text.compare(at, 2, "\n|") == 0) {
        size_t end = text.find('\n', at + 1);
        std::string line = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        at = end;
        std::smatch match;
        if (line.compare(0, 4, "|---") == 0 || !std::regex_search(line, match, row)) continue;
        if (header) {
            header = false;  // the row of the column names
            continue;
        }
        rows.push_back({match[1], match[2]});
    }
    return rows;
}

// The bytes a cell such as "16 MiB" or "16 MiB each" says; 0 for any
// other text.
uint64_t LimitBytes(const std::string& cell) {
    static const std::regex limit("^([0-9]+) (MiB|GiB)( each)?$");
    std::smatch match;
    if (!std::regex_match(cell, match, limit)) return 0;
    return std::stoull(match[1]) << (match[2] == "MiB" ? 20 : 30);
}

TEST(LimitsTest, TheReadmesTableGivesEachFileTheLimitOfItsConstant) {
    const auto rows =
        TableRows(ReadFile(std::string(SOURCE_DIR) + "/README.md"), "## Files the launcher reads, and their limits");
    ASSERT_EQ(rows.size(), sizeof limitRows / sizeof limitRows[0]) << "rows in the README's table";
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(rows[i].first);
        EXPECT_EQ(rows[i].first, limitRows[i].file);
        uint64_t bytes = LimitBytes(rows[i].second);
        EXPECT_NE(bytes, 0u) << "the limit " << rows[i].second;
        for (const auto& constant : limitRows[i].constants) EXPECT_EQ(constant.second, bytes) << constant.first;
    }
}

TEST(LimitsTest, EveryLimitOfTheHeaderHasItsRow) {
    static const std::regex name("\\b(max[A-Za-z]+) = ");
    const std::string header = ReadFile(std::string(SOURCE_DIR) + "/base/limits.h");
    std::set<std::string> declared, tabled;
    for (std::sregex_iterator it(header.begin(), header.end(), name), end; it != end; ++it) declared.insert((*it)[1]);
    for (const LimitRow& row : limitRows)
        for (const auto& constant : row.constants) tabled.insert(constant.first);
    EXPECT_FALSE(declared.empty());
    EXPECT_EQ(declared, tabled);
}

}  // namespace
