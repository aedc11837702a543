// The launch record the pack command writes and the launcher reads: what
// reads back, what counts as damaged (and then as no record at all), and
// entries of later versions that are skipped.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "appdesc/launchrecord.h"
#include "unit_helpers.h"

namespace {

// The bytes of one entry as they stand after the version byte. Cases join several of these behind
// v1, so the order of the calls is the order of the entries in the record.
std::string Entry(const std::string& name, const std::string& value) {
    return NamedEntryBytes(name, value);
}

struct Read {
    bool whole;
    std::string version, path;
    std::vector<std::string> options;
};

Read ReadBack(const std::string& bytes) {
    LaunchRecord record = {};
    Read read;
    read.whole = ReadLaunchRecord((const uint8_t*)bytes.data(), bytes.size(), &record);
    read.version = record.runtimeVersion != nullptr ? record.runtimeVersion : "<none>";
    read.path = record.runtimePath != nullptr ? record.runtimePath : "<none>";
    for (int i = 0; i < record.options.count; i++) read.options.push_back(record.options.items[i]);
    // This runs after a failed read as well, so ReadLaunchRecord must leave a damaged record in a
    // state that can be freed. The texts were copied above, since the record's pointers end here.
    FreeLaunchRecord(&record);
    return read;
}

}  // namespace

TEST(LaunchRecord, WhatReadsAndWhatIsDamaged) {
    const std::string v1(1, '\x01');
    std::string manyOptions = v1;
    for (int i = 0; i < 100; i++) manyOptions += Entry("option", "-Dn" + std::to_string(i));
    // The sizes sit right at the limits: "-D" and 32,766 letters make 32,768 bytes, which reads,
    // and one letter more makes the record damaged. Damage after good entries voids those too: the
    // case of 101 options has 100 good ones before the last and still expects none back.
    struct Case {
        const char* what;
        std::string bytes;
        Read expected;
    } cases[] = {
        {"a least version and options", v1 + Entry("runtime-version", "17") + Entry("option", "-Xmx1g") +
                                            Entry("option", "-Da=b c"),
         {true, "17", "<none>", {"-Xmx1g", "-Da=b c"}}},
        {"a path", v1 + Entry("runtime-path", "..\\jre"), {true, "<none>", "..\\jre", {}}},
        {"the version alone", v1, {true, "<none>", "<none>", {}}},
        {"an entry of a later version is skipped", v1 + Entry("splash-screen", "on") + Entry("option", "-Dx=1"),
         {true, "<none>", "<none>", {"-Dx=1"}}},
        {"an empty option", v1 + Entry("option", ""), {true, "<none>", "<none>", {""}}},
        {"100 options", manyOptions, {true, "<none>", "<none>", {}}},
        {"101 options", manyOptions + Entry("option", "-Dmore"), {false, "<none>", "<none>", {}}},
        {"another version", std::string(1, '\x02') + Entry("runtime-version", "17"), {false, "<none>", "<none>", {}}},
        {"no bytes", "", {false, "<none>", "<none>", {}}},
        {"a value cut short", (v1 + Entry("option", "-Xmx1g")).substr(0, 12), {false, "<none>", "<none>", {}}},
        {"a name cut short", v1 + "\x06opt", {false, "<none>", "<none>", {}}},
        {"a name of no length", v1 + std::string("\0\0\0\0\0", 5), {false, "<none>", "<none>", {}}},
        {"a NUL in a value", v1 + Entry("option", std::string("-Dx\0y", 5)), {false, "<none>", "<none>", {}}},
        {"two runtimes", v1 + Entry("runtime-version", "17") + Entry("runtime-path", "jre"),
         {false, "<none>", "<none>", {}}},
        {"a value longer than 32,768 bytes", v1 + Entry("option", "-D" + std::string(32767, 'x')),
         {false, "<none>", "<none>", {}}},
        {"a value of 32,768 bytes", v1 + Entry("option", "-D" + std::string(32766, 'x')),
         {true, "<none>", "<none>", {"-D" + std::string(32766, 'x')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read read = ReadBack(c.bytes);
        EXPECT_EQ(c.expected.whole, read.whole);
        EXPECT_EQ(c.expected.version, read.version);
        EXPECT_EQ(c.expected.path, read.path);
        // The case of 100 options leaves its list empty in the table, so comparing lists would
        // fail; its count is checked instead.
        if (std::string(c.what) != "100 options") EXPECT_EQ(c.expected.options, read.options);
        else EXPECT_EQ(100u, read.options.size());
    }
}

TEST(LaunchRecord, AWrittenRecordReadsBack) {
    LaunchRecord record = {};
    // The texts are heap copies made with strdup because the record takes them over and
    // FreeLaunchRecord releases them.
    record.runtimePath = strdup("C:\\Program Files\\MyApp\\jre");
    for (const char* option : {"-Xmx1g", "--add-opens=java.base/java.lang=ALL-UNNAMED", "-Dapp.name=\xc3\xa9t\xc3\xa9"})
        AppendArg(&record.options, strdup(option));
    ByteBuffer bytes = {nullptr, 0, 0};
    WriteLaunchRecord(&record, &bytes);
    // The record is freed before the reading, so what reads back can come from the written bytes
    // alone.
    FreeLaunchRecord(&record);
    Read read = ReadBack(std::string((const char*)bytes.bytes, bytes.length));
    FreeByteBuffer(&bytes);
    EXPECT_TRUE(read.whole);
    EXPECT_EQ("<none>", read.version);
    EXPECT_EQ("C:\\Program Files\\MyApp\\jre", read.path);
    EXPECT_EQ((std::vector<std::string>{"-Xmx1g", "--add-opens=java.base/java.lang=ALL-UNNAMED",
                                        "-Dapp.name=\xc3\xa9t\xc3\xa9"}),
              read.options);
}
