// Taking the manifest out of a jar (ReadJarManifest): jars the JDK's jar
// tool made, the same jars appended to the launcher's executable, and jars
// built in memory with every kind of damage the reader refuses.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "jar/jarfile.h"
#include "jar/manifest.h"
#include "jar/zipend.h"
#include "unit_helpers.h"
#include "zipwriter.h"

namespace {

// A source over bytes in memory that fails the test when the reader asks
// for bytes past the end, can fail at one offset (a read that covers it
// comes back short, as a file's read error would), and counts what it is
// asked for.
struct TestSource {
  // May start as null: ReadManifest sets it to the jar it is given, so a test need only fill in
  // the fault it wants.
  const std::string* bytes;
  // The default lies beyond any offset a read can cover, so a source without a chosen offset does
  // not fail.
  uint64_t failAt = UINT64_MAX;
  bool copyAll = false;  // a short read still copies every byte asked for: only its count tells
  uint64_t bytesRead = 0;
};

// Returns how many bytes it delivered. With 100 bytes, a read of 20 at offset 90 fails the test
// and gives 10; with failAt at 95 a read of 10 there gives 5.
size_t ReadTestSource(void* context, uint64_t offset, void* buffer, size_t count) {
  TestSource* source = (TestSource*)context;
  uint64_t size = source->bytes->size();
  EXPECT_LE(offset, size) << "a read begins past the end";
  // Taking the smaller of offset and size keeps the unsigned subtraction from wrapping: at offset
  // 120 of 100 bytes the room left is 0, not a huge number that would let the check pass.
  EXPECT_LE(count, size - std::min(offset, size)) << "a read runs past the end";
  if (offset >= size) return 0;
  size_t available = (size_t)std::min<uint64_t>(count, size - offset);
  size_t copied = available;
  // The read stops just before the failing byte, so one that begins at failAt gives 0. A read that
  // ends before it or starts after it is untouched, which lets a test break one stage of the
  // reader and leave the others working.
  if (offset <= source->failAt && source->failAt < offset + available) available = (size_t)(source->failAt - offset);
  // With copyAll the buffer holds the right bytes although the count returned is short. A reader
  // that ignored the count would then still find sound data, which is what this mode is there to
  // expose.
  memcpy(buffer, source->bytes->data() + offset, source->copyAll ? copied : available);
  source->bytesRead += available;
  return available;
}

const char kept[] = "kept:";

// sound is what ReadJarManifest returned. It is true with an empty manifest for a jar that has
// none, so a test has to look at both fields to tell the two apart from a refusal.
struct Outcome {
  bool sound;
  std::string manifest;  // what was appended after the buffer's own text
};

// Reads the manifest of jar into a buffer that already holds a text of its
// own, which must stay whatever happens.
Outcome ReadManifest(const std::string& jar, TestSource* source = nullptr) {
  // Stands in when the caller passes no source. A caller that does pass one can set a fault
  // beforehand and read bytesRead afterwards.
  TestSource own = {&jar};
  if (source == nullptr) source = &own;
  source->bytes = &jar;
  ByteSource bytes = {jar.size(), ReadTestSource, source};
  TextBuffer manifest = {NULL, 0, 0};
  AppendText(&manifest, kept, strlen(kept));
  Outcome outcome;
  outcome.sound = ReadJarManifest(&bytes, &manifest);
  // Built from the length and not from the terminator, so a NUL within the manifest would not hide
  // what follows it. The terminator is checked separately on the next line.
  std::string text(manifest.text, manifest.length);
  EXPECT_EQ(manifest.text[manifest.length], '\0') << "the buffer's text is not terminated";
  EXPECT_EQ(text.substr(0, strlen(kept)), kept) << "the buffer's own text was changed";
  outcome.manifest = text.substr(strlen(kept));
  if (!outcome.sound) {
    EXPECT_EQ(outcome.manifest, "") << "a refused jar appended bytes";
  }
  // outcome holds its own copy of the text by now, so the buffer can go.
  free(manifest.text);
  return outcome;
}

const std::string kManifest = "Manifest-Version: 1.0\r\nMain-Class: app.Main\r\nCreated-By: the tests\r\n\r\n";
const char kManifestName[] = "META-INF/MANIFEST.MF";

// Method 8 is deflate and 0 is stored. Other numbers are passed on too, which the refusal test
// uses for methods the reader does not take.
ZipEntry Entry(const std::string& name, const std::string& data, uint16_t method = 8) {
  ZipEntry entry;
  entry.name = name;
  entry.data = data;
  entry.method = method;
  return entry;
}

// A jar as the jar tool lays it out: the META-INF directory, the
// manifest, then the classes.
std::vector<ZipEntry> JarEntries(const ZipEntry& manifest) {
  // Four entries with the manifest at index 1. Other tests count on this: they index local,
  // central and data with 1, and use 3 and 5 as counts that are one too few and one too many.
  return {Entry("META-INF/", "", 0), manifest, Entry("app/Main.class", std::string(3000, 'c')),
          Entry("app/Other.class", "\xca\xfe\xba\xbe")};
}

ZipEntry ManifestEntry(const std::string& text = kManifest, uint16_t method = 8) {
  return Entry(kManifestName, text, method);
}

ZipLayout Jar(const ZipEntry& manifest = ManifestEntry(), const ZipOptions& options = ZipOptions()) {
  return BuildZip(JarEntries(manifest), options);
}

// The same jar with one change made to its bytes.
std::string Changed(const ZipLayout& zip, const std::function<void(std::string&, const ZipLayout&)>& change) {
  // The change works on a copy, so one layout can serve many rows. The offsets in zip describe the
  // bytes before the change; a change that inserts bytes makes those behind it stale.
  std::string bytes = zip.bytes;
  change(bytes, zip);
  return bytes;
}

// A linear congruential generator in wrapping 32-bit arithmetic: the same seed gives the same
// bytes on each run, so a failure can be repeated. The byte is taken from bit 16 up because the
// low bits of such a generator repeat after short periods.
std::string Pseudorandom(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i++) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = (char)(seed >> 16);
  }
  return bytes;
}

std::string ProcessOutput(const std::vector<std::string>& argv) {
  ProcessSpec run;
  run.argv = argv;
  run.searchPath = true;
  ProcessResult result = RunProcess(run);
  // A tool that fails throws, which ends the test with the tool's own message instead of comparing
  // against partial output.
  if (result.status != 0) throw std::runtime_error(argv[0] + " failed: " + result.err);
  return result.out;
}

// The lines "Name: value" of a manifest file written without continuations.
std::vector<std::pair<std::string, std::string>> PlainAttributes(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> attributes;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Splits at the first colon and blank, so a value may hold another one: \"A: b: c\" gives
    // \"A\" and \"b: c\". Lines without the pair, such as an empty last line, are passed over.
    size_t colon = line.find(": ");
    if (colon != std::string::npos) attributes.push_back({line.substr(0, colon), line.substr(colon + 2)});
  }
  return attributes;
}

std::string Attribute(const std::string& manifest, const char* name) {
  char* value = FindManifestAttribute(manifest.data(), manifest.size(), name);
  std::string result = value != nullptr ? value : "<none>";
  free(value);
  return result;
}

}  // namespace

TEST(JarFileTest, MemoryByteSourceReadsUpToTheEnd) {
  const char text[] = "0123456789";
  // The size is given as 10, so the literal's terminator is not part of the source. A read of 5 at
  // offset 8 gives the last 2 bytes, and reads at or past the end give 0 without touching memory
  // outside the text.
  MemoryBytes memory = {text, 10};
  ByteSource source = MemoryByteSource(&memory);
  EXPECT_EQ(source.size, 10u);
  char buffer[16] = {0};
  EXPECT_EQ(source.readAt(source.context, 2, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "234");
  EXPECT_EQ(source.readAt(source.context, 8, buffer, 5), 2u);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(source.readAt(source.context, 10, buffer, 1), 0u);
  EXPECT_EQ(source.readAt(source.context, 1u << 20, buffer, 1), 0u);
  // A jar in memory reads through it.
  std::string jar = Jar().bytes;
  MemoryBytes jarMemory = {jar.data(), jar.size()};
  ByteSource jarSource = MemoryByteSource(&jarMemory);
  TextBuffer manifest = {NULL, 0, 0};
  ASSERT_TRUE(ReadJarManifest(&jarSource, &manifest));
  EXPECT_EQ(std::string(manifest.text, manifest.length), kManifest);
  free(manifest.text);
}

TEST(JarFileTest, JarsOfTheJarTool) {
  const std::string fixtures = JAVA_FIXTURES;
  std::string mf = ReadFile(fixtures + "/modern.mf");
  auto attributes = PlainAttributes(mf);
  // Makes sure that the file was really split into attributes. With an empty list the loop further
  // down would check nothing and pass.
  ASSERT_GE(attributes.size(), 6u) << mf;
  for (const char* name : {"modern.jar", "modern-stored.jar"}) {
    SCOPED_TRACE(name);
    std::string path = fixtures + "/" + name;
    Outcome outcome = ReadManifest(ReadFile(path));
    ASSERT_TRUE(outcome.sound);
    // The very bytes unzip takes out of the jar.
    EXPECT_EQ(outcome.manifest, ProcessOutput({"unzip", "-p", path, kManifestName}));
    // The jar tool broke the long values into continuation lines.
    EXPECT_NE(outcome.manifest.find("\r\n "), std::string::npos);
    // The expected values come from the file before the jar tool wrapped it, so each lookup has to
    // join the continuation lines back into the one long value.
    for (const auto& attribute : attributes) {
      SCOPED_TRACE(attribute.first);
      EXPECT_EQ(Attribute(outcome.manifest, attribute.first.c_str()), attribute.second);
    }
    // Asked for in lower case although the file writes capitals: attribute names match without
    // regard to case.
    EXPECT_EQ(Attribute(outcome.manifest, "manifest-version"), "1.0");
  }
  struct Case {
    const char* jar;
    const char* mainClass;
  } cases[] = {
      {"app.jar", "app.Main"},
      {"missingmain.jar", "app.Missing"},
      {"noattr.jar", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jar);
    Outcome outcome = ReadManifest(ReadFile(fixtures + "/" + c.jar));
    ASSERT_TRUE(outcome.sound);
    EXPECT_EQ(Attribute(outcome.manifest, "Main-Class"), c.mainClass);
  }
  // A jar without a manifest is sound and gives none.
  Outcome none = ReadManifest(ReadFile(fixtures + "/nomanifest.jar"));
  EXPECT_TRUE(none.sound);
  EXPECT_EQ(none.manifest, "");
  // zip's ZIP64 form of a jar is refused.
  EXPECT_FALSE(ReadManifest(ReadFile(fixtures + "/zip64.jar")).sound);
}

TEST(JarFileTest, AJarAppendedToTheLauncher) {
  std::string launcher = ReadFile(LAUNCHER_PATH);
  // Guards against an empty or truncated launcher file, which would turn the appended jar into a
  // plain one and leave nothing to test.
  ASSERT_GT(launcher.size(), 100000u);
  for (const char* name : {"modern.jar", "modern-stored.jar", "app.jar"}) {
    SCOPED_TRACE(name);
    std::string jar = ReadFile(std::string(JAVA_FIXTURES) + "/" + name);
    Outcome alone = ReadManifest(jar);
    ASSERT_TRUE(alone.sound);
    // The jar's offsets still count from its own first byte, so each is short by the size of the
    // launcher. The reader has to work out that shift from where the directory really stands.
    Outcome appended = ReadManifest(launcher + jar);
    EXPECT_TRUE(appended.sound);
    EXPECT_EQ(appended.manifest, alone.manifest);
    // zip -A rewrites the offsets to count the executable in front.
    TempDir dir("unit-jar");
    WriteFile(dir / "app", launcher + jar);
    ProcessOutput({"zip", "-q", "-A", dir / "app"});
    std::string adjusted = ReadFile(dir / "app");
    // Had zip left the file alone, the checks below would just repeat the case of unadjusted
    // offsets.
    ASSERT_NE(adjusted, launcher + jar) << "zip -A changed nothing";
    Outcome rewritten = ReadManifest(adjusted);
    EXPECT_TRUE(rewritten.sound);
    EXPECT_EQ(rewritten.manifest, alone.manifest);
  }
}

TEST(JarFileTest, SoundJarsBuiltInMemory) {
  using namespace zipfield;
  // Exactly the largest size accepted. The refusal test uses one byte more, so together they fix
  // the limit from both sides, for deflated and for stored data.
  const std::string big(maxManifestSize, 'm');
  std::vector<ZipEntry> many;
  for (int i = 0; i < 1000; i++) many.push_back(Entry("lib/c" + std::to_string(i) + ".class", "x"));
  many.push_back(ManifestEntry());
  ZipEntry described = ManifestEntry();
  // With a data descriptor the CRC and sizes follow the data and the local header need not hold
  // them, so the reader has to take them from the central directory.
  described.descriptor = true;
  ZipEntry storedDescribed = ManifestEntry(kManifest, 0);
  storedDescribed.descriptor = true;
  ZipEntry storedBlocks = ManifestEntry();
  // Level 0 keeps method 8 but writes the data as uncompressed blocks inside the deflate stream.
  // It must still go through inflation and not be copied as stored data.
  storedBlocks.level = 0;
  ZipEntry extras = ManifestEntry();
  // The two extra fields differ in length, 9 bytes against 30. A reader that found the data by the
  // central length would begin 21 bytes too late.
  extras.localExtra = std::string(9, 'l');
  extras.centralExtra = std::string(30, 'c');
  extras.comment = "the manifest";
  ZipOptions commented;
  // The largest length a 16-bit field can hold. The end record then starts 22 + 65535 = 65557
  // bytes before the end of the file, the farthest back that a search has to go.
  commented.comment = std::string(65535, '#');
  ZipOptions fakeRecord;
  // A comment holding what looks like an end record, whose own comment
  // length does not reach the end.
  fakeRecord.comment = std::string("PK\x05\x06", 4) + std::string(18, '\0') + "tail";
  ZipOptions prefixed;
  // The other bytes end in the marks of an end record and of a local header, so a search from the
  // front would stop at the wrong place.
  prefixed.prefix = Pseudorandom(10000, 7) + std::string("PK\x05\x06PK\x03\x04", 8);
  ZipOptions prefixCounted = prefixed;
  // Same bytes in front, but the offsets already include them, as after zip -A. Adding the shift a
  // second time would point past the headers.
  prefixCounted.offsetsCountPrefix = true;
  ZipEntry otherFirst = Entry(kManifestName, "Main-Class: first\n");
  struct Case {
    const char* name;
    std::string jar;
    std::string manifest;
  } cases[] = {
      {"deflated", Jar().bytes, kManifest},
      {"stored", Jar(ManifestEntry(kManifest, 0)).bytes, kManifest},
      {"deflated with a data descriptor", Jar(described).bytes, kManifest},
      {"stored with a data descriptor", Jar(storedDescribed).bytes, kManifest},
      {"deflated in stored blocks", Jar(storedBlocks).bytes, kManifest},
      {"extra fields and an entry comment", Jar(extras).bytes, kManifest},
      {"the last of 1001 entries", BuildZip(many).bytes, kManifest},
      {"the first of two manifests counts",
       BuildZip({otherFirst, ManifestEntry(), Entry("a", "b")}).bytes, "Main-Class: first\n"},
      {"the only entry", BuildZip({ManifestEntry()}).bytes, kManifest},
      {"an empty manifest, deflated", Jar(ManifestEntry("")).bytes, ""},
      {"an empty manifest, stored", Jar(ManifestEntry("", 0)).bytes, ""},
      {"a manifest of exactly the largest size, deflated", Jar(ManifestEntry(big)).bytes, big},
      {"a manifest of exactly the largest size, stored", Jar(ManifestEntry(big, 0)).bytes, big},
      {"the longest end comment", Jar(ManifestEntry(), commented).bytes, kManifest},
      {"a comment holding an end record's mark", Jar(ManifestEntry(), fakeRecord).bytes, kManifest},
      {"after other bytes", Jar(ManifestEntry(), prefixed).bytes, kManifest},
      {"after other bytes, offsets counting them", Jar(ManifestEntry(), prefixCounted).bytes, kManifest},
      {"no manifest", BuildZip({Entry("META-INF/", "", 0), Entry("a.class", "x")}).bytes, ""},
      {"no entries at all", BuildZip({}).bytes, ""},
      {"the name in another case is another name", BuildZip({Entry("meta-inf/manifest.mf", kManifest)}).bytes,
       ""},
      {"a name of the same length is another name", BuildZip({Entry("META-INF/MANIFEST.MX", kManifest)}).bytes,
       ""},
      {"a longer name is another name", BuildZip({Entry("META-INF/MANIFEST.MF/", kManifest)}).bytes, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = ReadManifest(c.jar);
    EXPECT_TRUE(outcome.sound);
    // The sizes are compared first, and the texts through a plain truth value, so a failure on the
    // largest manifest does not print all of it.
    EXPECT_EQ(outcome.manifest.size(), c.manifest.size());
    EXPECT_TRUE(outcome.manifest == c.manifest);
  }
}

// Each row spoils one thing in a jar that reads well otherwise. Where a number is held in two
// places, a row changes either one, to test that they must agree, or both alike, so that the
// refusal has to come from the value itself.
TEST(JarFileTest, RefusesWhatItDoesNotRead) {
  using namespace zipfield;
  const ZipLayout jar = Jar();
  const ZipLayout stored = Jar(ManifestEntry(kManifest, 0));
  const size_t m = 1;  // the manifest's index among the jar's entries
  const std::string tooBig(maxManifestSize + 1, 'm');
  // The mark of a ZIP64 end of central directory locator where a locator
  // would be, inside the last entry's comment.
  ZipEntry locatorComment = Entry("z", "z");
  // A locator is 20 bytes, the mark and 16 more, and it stands right before the end record. The
  // comment of the last entry is the last thing in the directory, so these 20 bytes land on that
  // very spot.
  locatorComment.comment = std::string("PK\x06\x07", 4) + std::string(16, '\0');
  ZipEntry encryptedEntry = ManifestEntry();
  // Bit 0 of the flags marks an encrypted entry; the 0x40 below is bit 6, strong encryption. The
  // data itself is plain here, so the flag alone must lead to the refusal.
  encryptedEntry.flags = 1;
  ZipEntry strongEntry = ManifestEntry();
  strongEntry.flags = 0x40;
  ZipEntry storedWithExtra = ManifestEntry(kManifest, 0);
  // One byte of extra field is what the row with the longer name needs: it moves that byte from
  // the extra field to the name.
  storedWithExtra.localExtra = "X";
  const ZipLayout extra = Jar(storedWithExtra);
  std::vector<ZipEntry> fullCount;
  // 65535 is a true count here, yet it equals the mark that sends a reader to the ZIP64 record,
  // and this jar has none. The manifest replaces the first entry so that the count stays the same.
  for (int i = 0; i < 0xFFFF; i++) fullCount.push_back(Entry(std::to_string(i), "", 0));
  fullCount[0] = ManifestEntry();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"nothing", ""},
      {"fewer bytes than an end record", jar.bytes.substr(jar.bytes.size() - 21)},
      {"bytes that are no jar", Pseudorandom(100000, 1)},
      {"the jar cut short", jar.bytes.substr(0, jar.bytes.size() - 1)},
      {"a byte after the end record", jar.bytes + "x"},
      {"an end comment longer than the bytes left",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put16(b, z.end + endCommentLength, 1); })},
      {"only the end record", jar.bytes.substr(jar.end)},
      // ZIP64 and disks.
      {"ZIP64: an entry count of 0xFFFF", Changed(jar, [](std::string& b, const ZipLayout& z) {
         // Both counts take the mark, so that the row does not fail merely because they differ.
         Put16(b, z.end + endEntries, 0xFFFF);
         Put16(b, z.end + endDiskEntries, 0xFFFF);
       })},
      {"ZIP64: 65535 entries, the count at its mark", BuildZip(fullCount).bytes},
      {"ZIP64: a directory size of 0xFFFFFFFF",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put32(b, z.end + endDirectorySize, 0xFFFFFFFF); })},
      {"ZIP64: a directory offset of 0xFFFFFFFF", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put32(b, z.end + endDirectoryOffset, 0xFFFFFFFF);
       })},
      {"ZIP64: a locator before the end record", BuildZip({ManifestEntry(), locatorComment}).bytes},
      {"ZIP64: the manifest's compressed size", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.central[m] + centralCompressed, 0xFFFFFFFF);
       })},
      {"ZIP64: the manifest's size", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.central[m] + centralSize, 0xFFFFFFFF);
       })},
      {"ZIP64: the manifest's local header offset", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.central[m] + centralLocalOffset, 0xFFFFFFFF);
       })},
      {"ZIP64: the manifest's disk", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put16(b, z.central[m] + centralDisk, 0xFFFF);
       })},
      {"ZIP64: the local header's sizes", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         // Bit 3 says that the sizes follow the data, which lets the local header leave them out.
         // Sizes at the ZIP64 mark are refused all the same.
         Put16(b, z.local[m] + localFlags, 0x0008);
         Put32(b, z.local[m] + localCompressed, 0xFFFFFFFF);
         Put32(b, z.local[m] + localSize, 0xFFFFFFFF);
       })},
      {"the manifest on another disk",
       Changed(jar, [&](std::string& b, const ZipLayout& z) { Put16(b, z.central[m] + centralDisk, 1); })},
      {"a jar on two disks", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put16(b, z.end + endDisk, 1);
         Put16(b, z.end + endDirectoryDisk, 1);
       })},
      {"entries on this disk differ from all entries",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put16(b, z.end + endDiskEntries, 3); })},
      // The central directory.
      {"a directory larger than the bytes before the end record",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put32(b, z.end + endDirectorySize, (uint32_t)z.end + 1); })},
      {"a directory offset before the start of the bytes",
       Changed(jar, [](std::string& b, const ZipLayout& z) {
         // The directory really starts at z.directory. An offset one larger would put the start of
         // the jar one byte before the first byte there is.
         Put32(b, z.end + endDirectoryOffset, (uint32_t)z.directory + 1);
       })},
      {"a directory one byte shorter",
       Changed(jar, [](std::string& b, const ZipLayout& z) {
         // Counting back from the end record by the shorter size lands one byte inside the first
         // entry, where its mark no longer matches.
         Put32(b, z.end + endDirectorySize, (uint32_t)(z.end - z.directory - 1));
       })},
      {"a broken mark of the first entry",
       Changed(jar, [](std::string& b, const ZipLayout& z) { b[z.central[0]] = 'X'; })},
      {"one entry more than the directory holds", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put16(b, z.end + endEntries, 5);
         Put16(b, z.end + endDiskEntries, 5);
       })},
      {"one entry fewer than the directory holds", Changed(jar, [](std::string& b, const ZipLayout& z) {
         // After three entries the walk stands at the fourth and not at the end of the directory.
         // The leftover bytes are the reason to refuse, just as the row before runs out of bytes
         // for a fifth.
         Put16(b, z.end + endEntries, 3);
         Put16(b, z.end + endDiskEntries, 3);
       })},
      {"the last entry's name runs into the end record", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put16(b, z.central.back() + centralNameLength, 100);
       })},
      {"the manifest's comment runs past the end", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put16(b, z.central[m] + centralCommentLength, 0xFFFF);
       })},
      // The local header.
      {"a local header offset past the directory", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.central[m] + centralLocalOffset, (uint32_t)z.directory + 1);
       })},
      {"a local header offset at the directory", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.central[m] + centralLocalOffset, (uint32_t)z.directory);
       })},
      {"a local header offset of another entry", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         // Points to a well-formed local header, that of app/Main.class, so checking the mark
         // alone would not notice.
         Put32(b, z.central[m] + centralLocalOffset, (uint32_t)z.local[2]);
       })},
      {"a broken mark of the local header",
       Changed(jar, [&](std::string& b, const ZipLayout& z) { b[z.local[m] + 2] = 'X'; })},
      {"the local header's method differs",
       Changed(jar, [&](std::string& b, const ZipLayout& z) { Put16(b, z.local[m] + localMethod, 0); })},
      {"the local header's CRC differs", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.local[m] + localCrc, Get32(b, z.local[m] + localCrc) ^ 1);
       })},
      {"the local header's compressed size differs", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.local[m] + localCompressed, Get32(b, z.local[m] + localCompressed) - 1);
       })},
      {"the local header's size differs", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.local[m] + localSize, Get32(b, z.local[m] + localSize) + 1);
       })},
      {"the local header's name differs",
       Changed(jar, [&](std::string& b, const ZipLayout& z) { b[z.local[m] + localName + 5] = 'X'; })},
      {"the local header's name is longer", Changed(extra, [&](std::string& b, const ZipLayout& z) {
         // The extra field's byte taken into the name: the data stays in place.
         Put16(b, z.local[m] + localNameLength, 21);
         Put16(b, z.local[m] + localExtraLength, 0);
       })},
      {"the local extra field pushes the data into the directory",
       Changed(jar, [&](std::string& b, const ZipLayout& z) { Put16(b, z.local[m] + localExtraLength, 0xFFFF); })},
      {"data running into the directory", Changed(stored, [&](std::string& b, const ZipLayout& z) {
         // Counts from the manifest's data over the entries behind it up to and including the
         // first byte of the directory. The sizes agree in both headers, but the CRC is still that
         // of the manifest.
         uint32_t size = (uint32_t)(z.directory - z.data[m] + 1);
         Put32(b, z.central[m] + centralCompressed, size);
         Put32(b, z.central[m] + centralSize, size);
         Put32(b, z.local[m] + localCompressed, size);
         Put32(b, z.local[m] + localSize, size);
       })},
      {"stored data running into the directory, its CRC of those bytes",
       Changed(stored, [&](std::string& b, const ZipLayout& z) {
         uint32_t size = (uint32_t)(z.directory - z.data[m] + 10);
         // Computed over exactly the bytes the headers claim, so CRC, sizes and headers all agree.
         // That leaves the bound at the directory as the one thing that can refuse this jar; the
         // row before could also fail on its CRC.
         uint32_t crc = Crc32(b.substr(z.data[m], size));
         for (size_t header : {z.central[m] + centralCrc, z.local[m] + localCrc}) Put32(b, header, crc);
         for (size_t header : {z.central[m] + centralCompressed, z.central[m] + centralSize,
                               z.local[m] + localCompressed, z.local[m] + localSize})
           Put32(b, header, size);
       })},
      // The entry.
      {"an encrypted manifest", Jar(encryptedEntry).bytes},
      {"encrypted by its central header only",
       Changed(jar, [&](std::string& b, const ZipLayout& z) { Put16(b, z.central[m] + centralFlags, 1); })},
      {"a strongly encrypted manifest", Jar(strongEntry).bytes},
      {"encrypted by its local header only",
       Changed(jar, [&](std::string& b, const ZipLayout& z) { Put16(b, z.local[m] + localFlags, 1); })},
      {"bzip2", Jar(ManifestEntry(kManifest, 12)).bytes},
      {"bzip2, empty", Jar(ManifestEntry("", 12)).bytes},
      {"deflate64", Jar(ManifestEntry(kManifest, 9)).bytes},
      {"stored, its sizes differ", Changed(stored, [&](std::string& b, const ZipLayout& z) {
         // Changed alike in both headers, so they agree with each other. What is left is that a
         // stored entry must have the same size compressed and uncompressed.
         Put32(b, z.central[m] + centralSize, (uint32_t)kManifest.size() - 1);
         Put32(b, z.local[m] + localSize, (uint32_t)kManifest.size() - 1);
       })},
      {"stored, its compressed size one more", Changed(stored, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.central[m] + centralCompressed, (uint32_t)kManifest.size() + 1);
         Put32(b, z.local[m] + localCompressed, (uint32_t)kManifest.size() + 1);
       })},
      {"stored, a CRC of other bytes", Changed(stored, [&](std::string& b, const ZipLayout& z) {
         b[z.data[m] + 3] ^= 0x20;
       })},
      {"deflated, a CRC of other bytes", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         // A proper CRC, but of the manifest with a blank added, written to both headers. The
         // stream inflates to the right length, and the sum over its output has to find the
         // difference.
         uint32_t crc = Crc32(kManifest + " ");
         Put32(b, z.central[m] + centralCrc, crc);
         Put32(b, z.local[m] + localCrc, crc);
       })},
      {"deflated, its size one byte less", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         // The stream makes one byte more than this size, and in the next row one byte fewer than
         // its size. The reader has to compare what inflation gives with the size in both
         // directions.
         Put32(b, z.central[m] + centralSize, (uint32_t)kManifest.size() - 1);
         Put32(b, z.local[m] + localSize, (uint32_t)kManifest.size() - 1);
       })},
      {"deflated, its size one byte more", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         Put32(b, z.central[m] + centralSize, (uint32_t)kManifest.size() + 1);
         Put32(b, z.local[m] + localSize, (uint32_t)kManifest.size() + 1);
       })},
      {"deflated, its stream cut short", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         uint32_t size = Get32(b, z.central[m] + centralCompressed) - 1;
         Put32(b, z.central[m] + centralCompressed, size);
         Put32(b, z.local[m] + localCompressed, size);
       })},
      {"deflated, data left after its stream", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         // The extra byte is the first of the next entry's local header. The stream ends before
         // it, so the reader must check that inflation used up all of the compressed data.
         uint32_t size = Get32(b, z.central[m] + centralCompressed) + 1;
         Put32(b, z.central[m] + centralCompressed, size);
         Put32(b, z.local[m] + localCompressed, size);
       })},
      {"deflated, damaged data", Changed(jar, [&](std::string& b, const ZipLayout& z) {
         // The low three bits of the first 0xFF say last block, type 3. Deflate reserves that
         // type, so inflation fails at the very start.
         for (size_t i = 0; i < 8; i++) b[z.data[m] + i] = (char)0xFF;
       })},
      {"larger than the largest manifest, deflated", Jar(ManifestEntry(tooBig)).bytes},
      {"larger than the largest manifest, stored", Jar(ManifestEntry(tooBig, 0)).bytes},
      {"a bomb that says it makes 1000 bytes", Changed(Jar(ManifestEntry(std::string(50 << 20, '\0'))),
                                                       [&](std::string& b, const ZipLayout& z) {
                                                         // The data inflates to 50 MiB of zeros while both
                                                         // headers claim 1000 bytes. The limit has to hold
                                                         // for the output as it comes, since the size in the
                                                         // headers lets the entry through.
                                                         Put32(b, z.central[m] + centralSize, 1000);
                                                         Put32(b, z.local[m] + localSize, 1000);
                                                       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadManifest(c.bytes).sound);
  }
}

// More entries than the end record counts (65535), or a directory beyond
// 4 GiB: the ZIP64 end record counts, which its locator finds.
TEST(JarFileTest, Zip64JarsAreRead) {
  using namespace zipfield;
  // Makes BuildZip add the ZIP64 end record and its locator, in this order before the ordinary end
  // record. The directory then ends at the ZIP64 record and no longer at the end record.
  ZipOptions zip64;
  zip64.zip64 = true;
  ZipOptions prefixed = zip64;
  // Ends in the marks of a locator and an end record, the two that a search for this form looks
  // for.
  prefixed.prefix = Pseudorandom(10000, 9) + std::string("PK\x06\x07PK\x05\x06", 8);
  ZipOptions prefixCounted = prefixed;
  prefixCounted.offsetsCountPrefix = true;
  ZipOptions commented = zip64;
  commented.comment = std::string(65535, '#');
  std::vector<ZipEntry> many;
  // Empty stored entries keep a jar of 70001 entries small. The manifest comes last, so finding it
  // takes the full count: cut to 16 bits it would be 4465.
  for (int i = 0; i < 70000; i++) many.push_back(Entry("lib/c" + std::to_string(i) + ".class", "", 0));
  many.push_back(ManifestEntry());
  const ZipLayout jar = Jar(ManifestEntry(), zip64);
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t entries;
  } sound[] = {
      {"a ZIP64 end record", jar.bytes, 4},
      {"70001 entries, the manifest last", BuildZip(many, zip64).bytes, 70001},
      {"after other bytes", Jar(ManifestEntry(), prefixed).bytes, 4},
      {"after other bytes, offsets counting them", Jar(ManifestEntry(), prefixCounted).bytes, 4},
      {"the longest end comment", Jar(ManifestEntry(), commented).bytes, 4},
      {"the end record's numbers hold what fits", Changed(jar, [](std::string& b, const ZipLayout& z) {
         // Here the end record holds the real numbers in place of the marks. They repeat those of
         // the ZIP64 record, and such a jar has to read the same way.
         Put16(b, z.end + endEntries, 4);
         Put16(b, z.end + endDiskEntries, 4);
         Put32(b, z.end + endDirectorySize, (uint32_t)(z.zip64End - z.directory));
         Put32(b, z.end + endDirectoryOffset, (uint32_t)z.directory);
       }), 4},
      {"the end record's disks at their marks", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put16(b, z.end + endDisk, 0xFFFF);
         Put16(b, z.end + endDirectoryDisk, 0xFFFF);
       }), 4},
      {"a locator that counts no disks",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put32(b, z.zip64Locator + locatorDisks, 0); }), 4},
  };
  for (const Case& c : sound) {
    SCOPED_TRACE(c.name);
    Outcome outcome = ReadManifest(c.bytes);
    EXPECT_TRUE(outcome.sound);
    EXPECT_EQ(outcome.manifest, kManifest);
    MemoryBytes memory = {c.bytes.data(), c.bytes.size()};
    ByteSource source = MemoryByteSource(&memory);
    ZipEnd end;
    ASSERT_TRUE(FindZipEnd(&source, &end));
    EXPECT_TRUE(end.zip64);
    // Asked of FindZipEnd directly, because a manifest that was found does not show which count
    // the reader went by.
    EXPECT_EQ(end.entryCount, c.entries);
  }
  // A class past the 65535th entry reads too.
  const ZipLayout big = BuildZip(many, zip64);
  MemoryBytes memory = {big.bytes.data(), big.bytes.size()};
  ByteSource source = MemoryByteSource(&memory);
  TextBuffer bytes = {NULL, 0, 0};
  // c69999 is the last class added and c70000 does not exist. The second lookup has to walk the
  // whole directory and report a missing entry, not damage.
  EXPECT_EQ(ReadJarEntry(&source, "lib/c69999.class", 100, &bytes), jarEntryRead);
  EXPECT_EQ(ReadJarEntry(&source, "lib/c70000.class", 100, &bytes), jarEntryMissing);
  free(bytes.text);

  const std::string locatorOnly = jar.bytes.substr(jar.zip64Locator);
  Case refused[] = {
      {"a broken mark of the ZIP64 end record",
       Changed(jar, [](std::string& b, const ZipLayout& z) { b[z.zip64End + 1] = 'X'; })},
      {"a ZIP64 end record with extensible data", Changed(jar, [](std::string& b, const ZipLayout& z) {
         // A record without extensible data gives its length as 44: 56 bytes less the 12 of the
         // mark and the length itself. 45 therefore claims one byte more.
         Put64(b, z.zip64End + zip64RecordLength, 45);
       })},
      {"the ZIP64 end record on another disk",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put32(b, z.zip64End + zip64Disk, 1); })},
      {"the directory on another disk",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put32(b, z.zip64End + zip64DirectoryDisk, 1); })},
      {"entries on this disk differ from all entries",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put64(b, z.zip64End + zip64DiskEntries, 3); })},
      {"one entry more than the directory holds", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put64(b, z.zip64End + zip64DiskEntries, 5);
         Put64(b, z.zip64End + zip64Entries, 5);
       })},
      {"one entry fewer than the directory holds", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put64(b, z.zip64End + zip64DiskEntries, 3);
         Put64(b, z.zip64End + zip64Entries, 3);
       })},
      {"2^32 entries more than the directory holds", Changed(jar, [](std::string& b, const ZipLayout& z) {
         // Cut to 32 bits this is 4, the right number, so the row passes unless the count is
         // compared in its full width. The directory size with 2^32 added below tests the same for
         // that field.
         Put64(b, z.zip64End + zip64DiskEntries, 4 + (1ull << 32));
         Put64(b, z.zip64End + zip64Entries, 4 + (1ull << 32));
       })},
      {"a directory larger than the bytes before the ZIP64 end record",
       Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put64(b, z.zip64End + zip64DirectorySize, z.zip64End + 1);
       })},
      {"a directory size beyond 4 GiB", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put64(b, z.zip64End + zip64DirectorySize, (z.zip64End - z.directory) + (1ull << 32));
       })},
      {"a directory offset before the start of the bytes", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put64(b, z.zip64End + zip64DirectoryOffset, z.directory + 1);
       })},
      {"a directory one byte shorter", Changed(jar, [](std::string& b, const ZipLayout& z) {
         Put64(b, z.zip64End + zip64DirectorySize, z.zip64End - z.directory - 1);
       })},
      {"the locator's record on another disk",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put32(b, z.zip64Locator + locatorDisk, 1); })},
      {"a locator of two disks",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put32(b, z.zip64Locator + locatorDisks, 2); })},
      {"the end record on another disk",
       Changed(jar, [](std::string& b, const ZipLayout& z) { Put16(b, z.end + endDisk, 1); })},
      {"the ZIP64 end record moved away from its locator", Changed(jar, [](std::string& b, const ZipLayout& z) {
         // The locator still names the right offset, but the record no longer ends where the
         // locator begins. The two have to be adjacent.
         b.insert(z.zip64Locator, "x");
       })},
      {"only the locator and the end record", locatorOnly},
      {"the ZIP64 end record cut short", jar.bytes.substr(0, jar.zip64End) + jar.bytes.substr(jar.zip64End + 1)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReadManifest(c.bytes).sound);
  }
}

// Where the finder puts the directory: the same for a jar alone, after
// other bytes, and with offsets that count those bytes.
TEST(JarFileTest, TheEndRecordsLeadToTheDirectory) {
  const std::string prefix = Pseudorandom(5000, 4);
  for (bool zip64 : {false, true}) {
    // Form 0 is the jar alone, form 1 has bytes in front that the offsets leave out, and form 2
    // has the same bytes with the offsets counting them.
    for (int form = 0; form < 3; form++) {
      SCOPED_TRACE(std::string(zip64 ? "ZIP64, " : "") + std::to_string(form));
      ZipOptions options;
      options.zip64 = zip64;
      if (form > 0) options.prefix = prefix;
      options.offsetsCountPrefix = form == 2;
      ZipLayout zip = Jar(ManifestEntry(), options);
      MemoryBytes memory = {zip.bytes.data(), zip.bytes.size()};
      ByteSource source = MemoryByteSource(&memory);
      ZipEnd end;
      ASSERT_TRUE(FindZipEnd(&source, &end));
      EXPECT_EQ(end.zip64, zip64);
      EXPECT_EQ(end.record, zip.end);
      EXPECT_EQ(end.directoryStart, zip.directory);
      EXPECT_EQ(end.directoryEnd, zip64 ? zip.zip64End : zip.end);
      // This is what has to be added to an offset held in the jar to get a position in the bytes:
      // 5000 in form 1, and 0 in form 2 although bytes stand in front there too.
      EXPECT_EQ(end.archiveStart, form == 1 ? prefix.size() : 0u);
      EXPECT_EQ(end.entryCount, 4u);
      EXPECT_TRUE(end.oneDisk);
      // A part of an archive over several disks is found; the caller
      // decides (the jar reader refuses it, the pack command does not ask).
      std::string split = zip.bytes;
      // Changes the ordinary end record even in the ZIP64 form, so a disk number there must count
      // although the ZIP64 record says otherwise. The position of the directory must not move.
      Put16(split, zip.end + zipfield::endDisk, 1);
      MemoryBytes splitMemory = {split.data(), split.size()};
      ByteSource splitSource = MemoryByteSource(&splitMemory);
      ASSERT_TRUE(FindZipEnd(&splitSource, &end));
      EXPECT_FALSE(end.oneDisk);
      EXPECT_EQ(end.directoryStart, zip.directory);
    }
  }
}

TEST(JarFileTest, ASourceThatReadsShortIsRefused) {
  // The manifest first, then enough bytes that the end of the jar, the
  // directory and the manifest are each read by reads of their own.
  auto jarOf = [](const ZipEntry& manifest) {
    std::vector<ZipEntry> entries = {manifest, Entry("big", std::string(200000, 'b'), 0)};
    for (int i = 0; i < 3000; i++) entries.push_back(Entry("lib/c" + std::to_string(i) + ".class", "x"));
    return BuildZip(entries);
  };
  // Pseudorandom bytes hardly compress, so the deflated form stays near 300000 bytes too, and an
  // offset 200000 into the data falls inside it in both forms.
  const std::string large = Pseudorandom(300000, 3);
  const ZipLayout jar = jarOf(ManifestEntry());
  const ZipLayout stored = jarOf(ManifestEntry(large, 0));
  const ZipLayout deflated = jarOf(ManifestEntry(large));
  ZipOptions zip64;
  zip64.zip64 = true;
  const ZipLayout wide = BuildZip({ManifestEntry(), Entry("big", std::string(200000, 'b'), 0)}, zip64);
  struct Case {
    const char* name;
    const ZipLayout* zip;
    uint64_t failAt;
  } cases[] = {
      {"in the end record", &jar, jar.end + 10},
      {"in the ZIP64 end record", &wide, wide.zip64End + 40},
      {"in the ZIP64 locator", &wide, wide.zip64Locator + 8},
      {"in the directory", &jar, jar.directory + 60},
      {"in the manifest's local header", &jar, jar.local[0] + 10},
      {"in the stored data", &stored, stored.data[0] + 200000},
      {"in the deflated data", &deflated, deflated.data[0] + 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The null is replaced by ReadManifest. The three runs differ in the source alone: one that
    // stops short, one that delivers everything but reports less, and one without a fault, which
    // proves that the jar would read well.
    TestSource failing = {nullptr, c.failAt};
    EXPECT_FALSE(ReadManifest(c.zip->bytes, &failing).sound);
    TestSource understating = {nullptr, c.failAt, true};
    EXPECT_FALSE(ReadManifest(c.zip->bytes, &understating).sound) << "a short count with every byte copied";
    TestSource whole = {nullptr};
    EXPECT_TRUE(ReadManifest(c.zip->bytes, &whole).sound) << "the jar itself is sound";
  }
}

TEST(JarFileTest, ReadsTheDirectoryAndTheManifestNotTheOtherEntries) {
  // Ten entries of a megabyte each before the manifest.
  std::vector<ZipEntry> entries;
  for (int i = 0; i < 10; i++) {
    // Stored, so each of these entries takes its full 1048576 bytes in the jar.
    ZipEntry entry = Entry("big" + std::to_string(i), Pseudorandom(1 << 20, (uint32_t)i), 0);
    entries.push_back(entry);
  }
  entries.push_back(ManifestEntry());
  entries.push_back(Entry("last", std::string(1 << 20, 'l'), 0));
  ZipLayout zip = BuildZip(entries);
  TestSource source = {nullptr};
  Outcome outcome = ReadManifest(zip.bytes, &source);
  ASSERT_TRUE(outcome.sound);
  EXPECT_EQ(outcome.manifest, kManifest);
  // The bound is below the size of a single big entry, so reading even one of them in full would
  // exceed it. It leaves room for the end of the file, the directory and the manifest, which are
  // read in blocks.
  EXPECT_LT(source.bytesRead, 600000u) << "of " << zip.bytes.size() << " bytes";
}

// An entry read as bytes (a class file's) keeps every byte, a NUL
// among them, after what the buffer held; an entry the reader refuses
// leaves the buffer as it was.
TEST(JarFileTest, AnEntryReadAsBytesKeepsItsBytes) {
  // The length is given because the bytes hold NULs; a string made from the literal alone would
  // stop after the fourth byte. It has 10 bytes, so the limit of 9 in the table is one too small.
  const std::string classBytes("\xca\xfe\xba\xbe\0\0\0\x3d\0\x1f", 10);
  struct Case {
    const char* name;
    std::string jar;
    const char* entry;
    uint32_t limit;
    JarEntryRead read;
  } cases[] = {
      {"deflated", BuildZip({ManifestEntry(), Entry("app/Main.class", classBytes)}).bytes, "app/Main.class", 100,
       jarEntryRead},
      {"stored", BuildZip({ManifestEntry(), Entry("app/Main.class", classBytes, 0)}).bytes, "app/Main.class", 100,
       jarEntryRead},
      {"missing", BuildZip({ManifestEntry()}).bytes, "app/Main.class", 100, jarEntryMissing},
      {"larger than the limit", BuildZip({Entry("app/Main.class", classBytes)}).bytes, "app/Main.class", 9,
       jarEntryTooLarge},
      {"its CRC-32 wrong",
       Changed(BuildZip({Entry("app/Main.class", classBytes, 0)}),
               [](std::string& b, const ZipLayout& z) { b[z.data[0] + 4] ^= 1; }),
       "app/Main.class", 100, jarDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryBytes memory = {c.jar.data(), c.jar.size()};
    ByteSource source = MemoryByteSource(&memory);
    ByteBuffer bytes = {NULL, 0, 0};
    // Something already in the buffer shows both halves of the rule: a read adds after it, and a
    // missing, too large or damaged entry leaves just these 4 bytes.
    AppendBytes(&bytes, "kept", 4);
    EXPECT_EQ(ReadJarEntryBytes(&source, c.entry, c.limit, &bytes), c.read);
    std::string read((const char*)bytes.bytes, bytes.length);
    EXPECT_EQ(read, c.read == jarEntryRead ? "kept" + classBytes : std::string("kept"));
    FreeByteBuffer(&bytes);
  }
}

TEST(JarFileTest, TheClassFilesMajorVersion) {
  // The major version is the big-endian number in bytes 6 and 7, after the magic and the minor
  // version: 0x3d is 61 for Java 17. 0x8001 must come out as 32769, without a sign, and 0 stands
  // for bytes that are no class file or too short to tell.
  const std::string compiled = ReadFile(std::string(JAVA_FIXTURES) + "/classes/app/Main.class");
  struct Case {
    const char* name;
    std::string bytes;
    int major;
  } cases[] = {
      {"a class javac of JDK 17 wrote", compiled, 61},
      {"Java 25's", std::string("\xca\xfe\xba\xbe\0\0\0\x45", 8), 69},
      {"a major version with its high bit", std::string("\xca\xfe\xba\xbe\xff\xff\x80\x01", 8), 0x8001},
      {"the eight bytes only", compiled.substr(0, 8), 61},
      {"seven bytes", compiled.substr(0, 7), 0},
      {"another magic", std::string("\xca\xfe\xba\xbf\0\0\0\x3d", 8), 0},
      {"a jar", ReadFile(std::string(JAVA_FIXTURES) + "/app.jar"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.major, ClassFileMajorVersion((const uint8_t*)c.bytes.data(), c.bytes.size()));
  }
}
