// The pack command makes a user's executable from the launcher under test:
// the system's resource and version functions under Wine read back every
// field, the icons and the manifest; wrestool and icotool, readers of their
// own, list the same; the executable keeps its mode, before and after
// signing; bad input leaves nothing behind. Each case runs the Linux
// command (build/posix/launcher-pack) and, in a 64-bit prefix, the Windows
// one (build/win64/launcher-pack.exe) under Wine.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "../support/testicon.h"
#include "wine_launch.h"

namespace {

// Selects one of the two commands. windows decides how RunPack starts it and whether paths are
// converted, which bad-input cases are skipped and in which form the tests expect a path inside an
// error line; name just labels the failure traces.
struct Packer {
    std::string name;
    bool windows;
};

// The Linux command is unconditionally the first entry, which the wrestool test relies on when it
// takes Packers()[0]. The Windows command joins in a win64 rig that was given the win64 build;
// otherwise each loop over the packers runs once.
std::vector<Packer> Packers() {
    std::vector<Packer> packers = {{"linux", false}};
    if (WineRigArch() == "win64" && WinBuildGiven("win64")) packers.push_back({"win64", true});
    return packers;
}

// RunPack gives both commands' results in this one shape, so the tests compare them with the same
// expected texts. From the Windows command out has its line ends converted too, not just err.
struct PackResult {
    int status;
    std::string out, err;  // err with CR LF as LF
};

// Drops a CR when an LF follows and keeps any other, so "a\r\nb\r" becomes "a\nb\r": a stray CR in
// the command's output still shows up in a comparison.
std::string WithoutCr(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    return plain;
}

// Runs the pack command; an argument that begins with '/' is a Unix path,
// which the Windows command gets as its Windows path.
PackResult RunPack(const Packer& packer, const std::vector<std::string>& args) {
    // The Linux command runs natively and gets the arguments exactly as the test wrote them, Unix
    // paths included.
    if (!packer.windows) {
        ProcessSpec spec;
        spec.argv = {LAUNCHER_PACK_PATH};
        spec.argv.insert(spec.argv.end(), args.begin(), args.end());
        ProcessResult result = RunProcess(spec);
        return {result.status, result.out, result.err};
    }
    WineSpec spec;
    spec.program = WinBuildDir("win64") + "/launcher-pack.exe";
    for (const std::string& arg : args) spec.args.push_back(!arg.empty() && arg[0] == '/' ? WinePath(arg) : arg);
    spec.relay = false;
    spec.speaksWhenItFails = true;
    WineResult result = RunWine(spec);
    return {result.status, WithoutCr(result.out), WithoutCr(result.err)};
}

// Builds the expected PLAINSIZE record as lower-case hex: the four letters, then the size as four
// bytes. A size of 0x12345 gives 504c535a45230100.
std::string PlainSizeRecordHex(size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string record = "PLSZ";
    // Lowest byte first: the shift brings each byte down and the cast cuts off the rest, so just
    // the low 32 bits of size are recorded.
    for (int i = 0; i < 4; i++) record += (char)(size >> (8 * i));
    std::string hex;
    // The bytes are read as unsigned because a plain char of 0x80 or more may be negative, and its
    // shifted value would then index before the start of digits.
    for (unsigned char c : record) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// The launcher's own manifest with another execution level and, when
// asked, the UTF-8 code page after the long-path setting.
std::string ExpectedManifest(const std::string& level, bool utf8) {
    // The expected text is derived from the manifest in the source tree, so an edit to that file
    // changes the expectation with it and needs no change here.
    std::string manifest = ReadFile(std::string(SOURCE_DIR) + "/platform/win32/resources/launcher.manifest");
    const std::string asInvoker = "level=\"asInvoker\"";
    // If the manifest no longer holds this exact attribute, find returns npos and replace throws
    // std::out_of_range, so the test fails here and not in a confusing comparison.
    manifest.replace(manifest.find(asInvoker), asInvoker.size(), "level=\"" + level + "\"");
    if (utf8) {
        // The line end belongs to the searched text, so the new element starts on a line of its
        // own. Its indentation and its own line end count as well, since the tests compare the
        // manifest as exact text.
        const std::string after = "</longPathAware>\n";
        manifest.insert(manifest.find(after) + after.size(),
                        "      <activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">"
                        "UTF-8</activeCodePage>\n");
    }
    return manifest;
}

// The names in a directory, sorted.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list. Skipping names that begin with a dot
    // removes "." and ".."; subdirectories are listed by name and not entered.
    if (DIR* d = opendir(dir.c_str())) {
        while (struct dirent* entry = readdir(d))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(d);
    }
    // readdir promises no order, and the callers compare with fixed lists. The order is by byte
    // value, so capitals come first: "MyApp.exe" stands before "app.ico".
    std::sort(names.begin(), names.end());
    return names;
}

// Reads a little-endian 32-bit number: the bytes 78 56 34 12 give 0x12345678. The caller must make
// sure that at + 3 lies inside bytes.
uint32_t Field32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // Goes from the highest byte down, moving the earlier ones up by eight bits. The cast to
    // uint8_t keeps a byte of 0x80 or more from being sign-extended over the bits already
    // gathered.
    for (int i = 3; i >= 0; i--) value = value << 8 | (uint8_t)bytes[at + i];
    return value;
}

// The PE checksum as the format defines it: the file's 16-bit words summed
// with their carries folded in, the CheckSum field left out, plus the
// file's length.
uint32_t ComputedChecksum(const std::string& bytes) {
    // The number at 0x3c is the offset of the PE signature. After it come 4 signature bytes and 20
    // of the file header, and CheckSum lies 64 bytes into the optional header, in 32-bit and
    // 64-bit images alike. With the signature at 0x80 the field is at 0x80 + 88 = 0xd8.
    size_t field = Field32(bytes, 0x3c) + 24 + 64;
    uint64_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        // The four-byte field covers two of the 16-bit words. The comparison works because i is
        // even and the PE header is aligned, which makes field even too.
        if (i == field || i == field + 2) continue;
        // A file of odd length has a last byte without a partner; it counts as a word whose high
        // byte is zero.
        sum += (uint8_t)bytes[i] | (i + 1 < bytes.size() ? (uint8_t)bytes[i + 1] << 8 : 0);
        // Folding after each addition keeps the sum within 16 bits: 0xffff + 0x0003 = 0x10002
        // becomes 0x0002 + 1 = 0x0003.
        sum = (sum & 0xffff) + (sum >> 16);
    }
    // The length is added after the last fold and is not folded itself, so the result may need
    // more than 16 bits: a sum of 0x0003 for a file of 0x20000 bytes gives 0x20003.
    return (uint32_t)((sum & 0xffff) + (sum >> 16) + bytes.size());
}

std::vector<std::string> FullOptions(const std::string& out, const std::string& icon) {
    return {"--base", BuiltWinLauncher(), "--out", out, "--icon", icon,
            "--product-name", "My App", "--file-description", "My App for testing",
            "--company-name", "Example Ltd", "--legal-copyright", "(c) 2026 Example Ltd",
            "--file-version", "1.2.3.4", "--product-version", "1.2.3",
            "--execution-level", "highestAvailable", "--utf8"};
}

TEST(WinePack, TheSystemReadsBackEveryFieldTheIconsAndTheManifest) {
    std::string first;  // what the first command wrote: the others write the same bytes
    for (const Packer& packer : Packers()) {
        SCOPED_TRACE(packer.name);
        std::string dir = NewWinTestDir("pack");
        WriteFile(dir + "/app.ico", MakeIconFile(TestIconImages()));
        std::string out = dir + "/MyApp.exe";
        // The internal name and the original file name are not among the options. The strings
        // expected below therefore also check that both come from the output's name, MyApp.exe.
        PackResult packed = RunPack(packer, FullOptions(out, dir + "/app.ico"));
        ASSERT_EQ(0, packed.status) << packed.err;
        EXPECT_EQ("", packed.out);
        EXPECT_EQ("", packed.err);
        // The output directory is the one that holds the icon, so this list would also show a
        // temporary file or an unasked jpif file.
        EXPECT_EQ((std::vector<std::string>{"MyApp.exe", "app.ico"}), Listing(dir));
        std::string bytes = ReadFile(out);
        // An empty string marks the first pass, so the first command's output becomes the
        // reference. With a single packer the comparison below is of the file with itself.
        if (first.empty()) first = bytes;
        // Compared inside EXPECT_TRUE, so a mismatch prints the short message and not the contents
        // of two executables.
        EXPECT_TRUE(bytes == first) << "the commands wrote different executables";

        WineResult strings = ResRead({"--strings", WinePath(out)});
        EXPECT_EQ(0, strings.status) << strings.err;
        // In the translation 0x0409 is 1033, the language that wrestool lists for the resources in
        // a later test, and 0x04b0 is 1200, the code page number of UTF-16.
        EXPECT_EQ(Crlf("fixed=1.2.3.4 product=1.2.3.0 type=1\n"
                       "translation=040904b0\n"
                       "CompanyName=Example Ltd\n"
                       "FileDescription=My App for testing\n"
                       "FileVersion=1.2.3.4\n"
                       "InternalName=MyApp\n"
                       "LegalCopyright=(c) 2026 Example Ltd\n"
                       "OriginalFilename=MyApp.exe\n"
                       "ProductName=My App\n"
                       "ProductVersion=1.2.3\n"),
                  strings.out);
        WineResult icons = ResRead({WinePath(out)});
        EXPECT_EQ(0, icons.status) << icons.err;
        // The icon line is searched for within the output, so other lines of the reading tool do
        // not matter. The four images must come in the order of the icon file, each one marked ok.
        EXPECT_NE(std::string::npos,
                  icons.out.find(Crlf("icons=4 16x16/32bpp/ok 32x32/32bpp/ok 48x48/8bpp/ok 256x256/32bpp/ok\n")))
            << icons.out;
        WineResult manifest = ResRead({"--manifest", WinePath(out)});
        EXPECT_EQ(0, manifest.status) << manifest.err;
        // The manifest is compared without Crlf, unlike the other outputs: the tool must hand back
        // the resource's own bytes, line ends included.
        EXPECT_EQ(ExpectedManifest("highestAvailable", true), manifest.out);
        // No jar is appended in this test, so the size in the record must equal the length of the
        // whole finished file. A record carried over unchanged from a base of another size would
        // fail here.
        WineResult record = ResRead({"--rcdata", "PLAINSIZE", WinePath(out)});
        EXPECT_EQ(Crlf("rcdata=" + PlainSizeRecordHex(bytes.size()) + "\n"), record.out);
        // The base has a checksum: the output's covers its own bytes.
        EXPECT_EQ(ComputedChecksum(bytes), Field32(bytes, Field32(bytes, 0x3c) + 24 + 64));
    }
}

// A product version's text of its own, and the launch record of a jar's
// runtime and options as the system reads them back; the jpif file beside
// an output is a plain file.
TEST(WinePack, ProductVersionTextLaunchRecordAndJpifFileMode) {
    for (const Packer& packer : Packers()) {
        SCOPED_TRACE(packer.name);
        std::string dir = NewWinTestDir("packrecord");
        std::string jar = dir + "/app.jar";
        // The jar is copied into the test's own directory, so the command works on a file that no
        // other test shares.
        CopyFile(std::string(JAVA_FIXTURES) + "/app.jar", jar, 0644);
        std::string out = dir + "/MyApp.exe";
        PackResult packed = RunPack(packer, {"--base", BuiltWinLauncher(), "--out", out, "--jar", jar,
                                             "--product-version", "1.2.3", "--product-version-text", "1.2.3-beta",
                                             "--runtime", "17+", "--option", "-Xmx1g", "--option", "-Dapp.mode=desk top"});
        ASSERT_EQ(0, packed.status) << packed.err;
        WineResult strings = ResRead({"--strings", WinePath(out)});
        // Without --file-version the fixed file version stays at 1.0.0.0. The product's fixed
        // version still comes from 1.2.3, while the text below is replaced by 1.2.3-beta: the two
        // are set independently.
        EXPECT_NE(std::string::npos, strings.out.find(Crlf("fixed=1.0.0.0 product=1.2.3.0 type=1\n"))) << strings.out;
        EXPECT_NE(std::string::npos, strings.out.find(Crlf("ProductVersion=1.2.3-beta\n"))) << strings.out;
        // After the first byte each entry is a one-byte name length, the name, a four-byte
        // little-endian value length and the value: 1 + 15 bytes for the name, 4 + 2 for "17", and
        // the leading byte make 23. The explicit lengths keep the embedded zeros, and "17" is a
        // separate literal because "\017" would be read as one octal escape.
        std::string record = std::string("\x01\x0fruntime-version\x02\0\0\0" "17", 23) +
                             std::string("\x06option\x06\0\0\0-Xmx1g", 17) +
                             std::string("\x06option\x13\0\0\0-Dapp.mode=desk top", 30);
        EXPECT_EQ(Crlf("rcdata=" + Hex(record) + "\n"), ResRead({"--rcdata", "LAUNCH", WinePath(out)}).out);
        // Without --runtime and --option there is no record.
        PackResult plain = RunPack(packer, {"--base", BuiltWinLauncher(), "--out", out, "--jar", jar});
        // Packs onto the same output again, so this also shows that an existing executable is
        // replaced and that nothing of the earlier launch record survives.
        ASSERT_EQ(0, plain.status) << plain.err;
        EXPECT_EQ(Crlf("rcdata=<none>\n"), ResRead({"--rcdata", "LAUNCH", WinePath(out)}).out);
        // Permission bits are a matter for the Linux command, which creates the file directly; the
        // Windows command would create it through Wine.
        if (!packer.windows) {
            WriteFile(dir + "/app.jpif", "1.4\napp.Main\n");
            PackResult withJpif = RunPack(packer, {"--base", BuiltWinLauncher(), "--out", out, "--jpif", dir + "/app.jpif"});
            ASSERT_EQ(0, withJpif.status) << withJpif.err;
            struct stat status;
            ASSERT_EQ(0, stat((dir + "/MyApp.jpif").c_str(), &status));
            // umask can be read only by setting it, so it is set to 0 and put back at once. No
            // file may be created between the two calls, as it would get its mode unmasked.
            mode_t mask = umask(0);
            umask(mask);
            // The mode must be 0644 less whatever the environment's mask removes: 022 leaves 0644,
            // 027 leaves 0640. Execute bits, as the output beside it may carry, would fail the
            // comparison.
            EXPECT_EQ(0644 & ~mask, status.st_mode & 0777);
        }
    }
}

// Defaults: the names come from the output's name, the version is 1.0.0.0,
// the base's icons stay, the manifest is the launcher's own.
TEST(WinePack, DefaultsComeFromTheOutputsName) {
    for (const Packer& packer : Packers()) {
        SCOPED_TRACE(packer.name);
        std::string dir = NewWinTestDir("packdefaults");
        // The space in the name shows that the stem is taken whole: the names become "Tool Box",
        // while OriginalFilename keeps the extension.
        std::string out = dir + "/Tool Box.exe";
        PackResult packed = RunPack(packer, {"--base", BuiltWinLauncher(), "--out", out});
        ASSERT_EQ(0, packed.status) << packed.err;
        WineResult strings = ResRead({"--strings", WinePath(out)});
        EXPECT_EQ(Crlf("fixed=1.0.0.0 product=1.0.0.0 type=1\n"
                       "translation=040904b0\n"
                       "CompanyName=<missing>\n"
                       "FileDescription=Tool Box\n"
                       "FileVersion=1.0.0.0\n"
                       "InternalName=Tool Box\n"
                       "LegalCopyright=<missing>\n"
                       "OriginalFilename=Tool Box.exe\n"
                       "ProductName=Tool Box\n"
                       "ProductVersion=1.0.0.0\n"),
                  strings.out);
        WineResult icons = ResRead({WinePath(out)});
        EXPECT_NE(std::string::npos, icons.out.find(Crlf("icons=2 16x16/32bpp/ok 32x32/32bpp/ok\n"))) << icons.out;
        EXPECT_EQ(ExpectedManifest("asInvoker", false), ResRead({"--manifest", WinePath(out)}).out);
    }
}

// Runs a tool found on the PATH and splits its output into lines. A non-zero status fails the
// calling test together with the tool's error text, but the lines read so far are still returned
// and compared.
std::vector<std::string> RunLines(const std::vector<std::string>& argv) {
    ProcessSpec spec;
    spec.argv = argv;
    spec.searchPath = true;
    ProcessResult result = RunProcess(spec);
    EXPECT_EQ(0, result.status) << argv[0] << ": " << result.err;
    return Lines(result.out);
}

// wrestool lists the resources the system read, and icotool reads the icon
// group wrestool takes out as an icon file of the same images.
TEST(WinePack, WrestoolAndIcotoolListTheSameResources) {
    std::string dir = NewWinTestDir("packwrestool");
    WriteFile(dir + "/app.ico", MakeIconFile(TestIconImages()));
    std::string out = dir + "/MyApp.exe";
    // One command is enough here, since the read-back test requires every command to write the
    // same bytes for these options.
    PackResult packed = RunPack(Packers()[0], FullOptions(out, dir + "/app.ico"));
    ASSERT_EQ(0, packed.status) << packed.err;
    std::vector<std::string> kinds;
    // wrestool ends each line with the offset and the size in brackets, which change with each
    // build of the launcher. The cut leaves type, name and language; a line without " [" is kept
    // whole.
    for (const std::string& line : RunLines({"wrestool", "-l", out})) kinds.push_back(line.substr(0, line.find(" [")));
    // Type 3 is an image, 14 the icon group that refers to the images, 10 raw data, 16 the version
    // record and 24 the manifest. Exactly four images means that the base's own icons were
    // replaced and not joined by the new ones.
    EXPECT_EQ((std::vector<std::string>{"--type=3 --name=1 --language=1033", "--type=3 --name=2 --language=1033",
                                        "--type=3 --name=3 --language=1033", "--type=3 --name=4 --language=1033",
                                        "--type=10 --name='PLAINSIZE' --language=1033",
                                        "--type=14 --name=1 --language=1033", "--type=16 --name=1 --language=1033",
                                        "--type=24 --name=1 --language=1033"}),
              kinds);
    ProcessSpec extract;
    extract.argv = {"wrestool", "-x", "--type=14", "--name=1", "-o", dir + "/group.ico", out};
    extract.searchPath = true;
    // Stops the test on failure, because the next step reads the group.ico that this run writes.
    ASSERT_EQ(0, RunProcess(extract).status);
    EXPECT_EQ((std::vector<std::string>{
                  "--icon --index=1 --width=16 --height=16 --bit-depth=32 --palette-size=0",
                  "--icon --index=2 --width=32 --height=32 --bit-depth=32 --palette-size=0",
                  "--icon --index=3 --width=48 --height=48 --bit-depth=8 --palette-size=256",
                  "--icon --index=4 --width=256 --height=256 --bit-depth=32 --palette-size=0"}),
              RunLines({"icotool", "-l", dir + "/group.ico"}));
    ProcessSpec manifest;
    manifest.argv = {"wrestool", "-x", "--raw", "--type=24", "--name=1", out};
    manifest.searchPath = true;
    EXPECT_EQ(ExpectedManifest("highestAvailable", true), RunProcess(manifest).out);
}

// mode does double duty: it decides whether --jpif, --jar or neither is passed to the command, and
// it is what ExpectStartMode then checks on the finished executable.
struct ModeCase {
    std::string label;
    StartMode mode;
};

TEST(WinePack, PackedExecutablesKeepTheirModeBeforeAndAfterSigning) {
    const std::vector<ModeCase> cases = {
        {"--jpif: jpif mode", StartMode::Jpif},
        {"no jpif file, no jar: silent status 6", StartMode::None},
        {"--jar: embedded-jar mode", StartMode::Jar},
    };
    for (const Packer& packer : Packers()) {
        for (const ModeCase& c : cases) {
            SCOPED_TRACE(packer.name + ": " + c.label);
            std::string dir = NewWinTestDir("packmode");
            std::string home = MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n", {"client"});
            MakeDirs(dir + "/src");
            // The first row names the stub runtime by its Windows path, since the launcher reads
            // the file under Wine; the main class and one argument follow.
            WriteWinJpif(dir + "/src/app.jpif", {WinePath(home), "app.Main", "r"});
            std::string unsignedExe = dir + "/unsigned/MyApp.exe";
            MakeDirs(dir + "/unsigned");
            std::vector<std::string> args = {"--base", BuiltWinLauncher(), "--out", unsignedExe,
                                             "--product-name", "My App"};
            if (c.mode == StartMode::Jpif) args.insert(args.end(), {"--jpif", dir + "/src/app.jpif"});
            if (c.mode == StartMode::Jar) args.insert(args.end(), {"--jar", std::string(JAVA_FIXTURES) + "/app.jar"});
            PackResult packed = RunPack(packer, args);
            ASSERT_EQ(0, packed.status) << packed.err;
            if (c.mode == StartMode::Jpif) {
                EXPECT_EQ(ReadFile(dir + "/src/app.jpif"), ReadFile(dir + "/unsigned/MyApp.jpif"));
            }
            // Built in the sorted order that Listing returns. In the jar mode the executable must
            // stand alone: the jar is inside it and no jpif file is written.
            std::vector<std::string> written = {"MyApp.exe"};
            if (c.mode == StartMode::Jpif) written.push_back("MyApp.jpif");
            EXPECT_EQ(written, Listing(dir + "/unsigned"));
            // The signed copy gets a folder of its own so that it can keep the name MyApp.exe. The
            // jpif file is copied along under the matching name, as signing writes just the
            // executable.
            MakeDirs(dir + "/signed");
            std::string signedExe = dir + "/signed/MyApp.exe";
            SignExecutable(unsignedExe, signedExe);
            EXPECT_EQ(0, VerifySignature(signedExe).status);
            if (c.mode == StartMode::Jpif) CopyFile(dir + "/unsigned/MyApp.jpif", dir + "/signed/MyApp.jpif", 0644);
            if (c.mode == StartMode::Jar) {
                // The runtime reads the jar inside the signed executable.
                ProcessSpec java;
                java.argv = {std::string(TEST_JDK_HOME) + "/bin/java", "-cp", std::string(JAVA_FIXTURES) + "/tools",
                             "ReadMainClass", signedExe};
                ProcessResult read = RunProcess(java);
                EXPECT_EQ("app.Main\n", read.out) << read.err;
            }
            for (const std::string& exePath : {unsignedExe, signedExe}) {
                SCOPED_TRACE(exePath);
                // The registration is state of the Wine prefix, shared by all launches in it.
                // Clearing and registering before each run gives the unsigned and the signed
                // executable the same start, whatever ran before.
                ClearRegisteredRuntime();
                RegisterRuntime("1.4", WinePath(home));
                // The comparison yields 0 or 1, so the unsigned run logs to stub-0.log and the
                // signed one to stub-1.log, and neither can be judged by the other's lines.
                std::string log = dir + "/stub-" + std::to_string(exePath == signedExe) + ".log";
                ExpectStartMode(exePath, dir, log, c.mode);
            }
        }
    }
    // Removes the last registration, so that later tests in this prefix do not find a runtime that
    // belongs to this test's directory.
    ClearRegisteredRuntime();
}

// The expected status is 2 when the command line itself is wrong (an unknown option, no --out, an
// option given twice) and 1 when a value or a file is refused. The two flags are filled by
// position, so a case for the Linux command alone ends in "false, true".
struct BadCase {
    std::string label;
    std::vector<std::string> args;  // <B> the base, <O> the output, <D> the test directory
    int status;
    std::string message;  // the start of the line after "launcher-pack: ", <B> <O> <D> filled in
    // A Windows command line holds at most 32767 characters, fewer than a
    // version record's texts can: such texts reach the Linux command only.
    bool beyondWindowsCommandLine = false;
    // For the Linux command only: a FIFO is made at <D>/fifo, which it
    // refuses at once (Wine's own open of one is not the Windows command's
    // to decide); a message naming a path the case does not give whole.
    bool linuxOnly = false;
};

// Arguments and expected messages pass through the same marks, so a message names exactly the path
// that the command was given.
std::string Fill(const std::string& text, const std::string& base, const std::string& out, const std::string& dir) {
    return FillMarks(text, {{"<B>", base}, {"<O>", out}, {"<D>", dir}});
}

TEST(WinePack, BadInputGetsOneLineAndLeavesNothingBehind) {
    // A version record stores its lengths as 16-bit byte counts and its texts in UTF-16. These
    // 40000 characters take 80000 bytes, more than 65535, so one text alone is too long. The case
    // passes them as the product name and expects FileDescription to be named, which takes the
    // product name when it has no option of its own.
    const std::string longText(40000, 'x');
    // 20000 characters take 40000 bytes and fit singly, but two such texts come to 80000 bytes, so
    // just the total is over the limit.
    const std::string half(20000, 'y');
    // Labels are more than text for the trace: "a signed base" and "a base longer than 16 MiB" are
    // compared below to decide which input files get made. Rename one here and there together, or
    // its file will be missing and the case will meet another error.
    const std::vector<BadCase> cases = {
        {"a Windows program of another project", {"--base", ResReadTool(), "--out", "<O>"}, 1,
         "the base " + ResReadTool() + " is not one of this project's launchers: "},
        {"a launcher whose plain-size record is damaged", {"--base", "<D>/norecord.exe", "--out", "<O>"}, 1,
         "the base <D>/norecord.exe is not one of this project's launchers: it has no plain-size record"},
        {"a base that is a text", {"--base", "<D>/text.exe", "--out", "<O>"}, 1,
         "the base <D>/text.exe is not one of this project's launchers: it has no MZ header"},
        {"a base with a jar appended", {"--base", "<D>/appended.exe", "--out", "<O>"}, 1,
         "the base <D>/appended.exe is not one of this project's launchers: something is appended to it"},
        {"a signed base", {"--base", "<D>/signed.exe", "--out", "<O>"}, 1,
         "the base <D>/signed.exe is not one of this project's launchers: something is appended to it"},
        {"a missing base", {"--base", "<D>/none.exe", "--out", "<O>"}, 1, "cannot read the base <D>/none.exe"},
        {"an icon that is a PNG", {"--base", "<B>", "--out", "<O>", "--icon", "<D>/picture.png"}, 1,
         "the icon <D>/picture.png is not an icon file: it does not begin with an icon file's header"},
        {"an icon whose image is neither", {"--base", "<B>", "--out", "<O>", "--icon", "<D>/broken.ico"}, 1,
         "the icon <D>/broken.ico is not an icon file: image 1 is neither a PNG nor a bitmap"},
        {"a missing icon", {"--base", "<B>", "--out", "<O>", "--icon", "<D>/none.ico"}, 1,
         "cannot read the icon <D>/none.ico"},
        {"a bitmap far shorter than its width says", {"--base", "<B>", "--out", "<O>", "--icon", "<D>/huge.ico"}, 1,
         "the icon <D>/huge.ico is not an icon file: image 1's bitmap is shorter than its dimensions"},
        {"a base that is a FIFO", {"--base", "<D>/fifo", "--out", "<O>"}, 1, "cannot read the base <D>/fifo", false,
         true},
        {"an icon that is a FIFO", {"--base", "<B>", "--out", "<O>", "--icon", "<D>/fifo"}, 1,
         "cannot read the icon <D>/fifo", false, true},
        {"a jar that is a FIFO", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/fifo"}, 1,
         "cannot read the jar <D>/fifo", false, true},
        {"a base that is /dev/zero", {"--base", "/dev/zero", "--out", "<O>"}, 1, "cannot read the base /dev/zero"},
        {"a jar that is /dev/zero", {"--base", "<B>", "--out", "<O>", "--jar", "/dev/zero"}, 1,
         "cannot read the jar /dev/zero"},
        {"a base longer than 16 MiB", {"--base", "<D>/large.exe", "--out", "<O>"}, 1,
         "cannot read the base <D>/large.exe: it is longer than 16 MiB"},
        {"a version of three numbers", {"--base", "<B>", "--out", "<O>", "--file-version", "1.2.3"}, 1,
         "--file-version 1.2.3 is not a version a.b.c.d of numbers up to 65535"},
        {"a version number above 65535", {"--base", "<B>", "--out", "<O>", "--file-version", "1.2.3.65536"}, 1,
         "--file-version 1.2.3.65536 is not a version a.b.c.d of numbers up to 65535"},
        {"a version of letters", {"--base", "<B>", "--out", "<O>", "--file-version", "1.2.x.4"}, 1,
         "--file-version 1.2.x.4 is not a version a.b.c.d of numbers up to 65535"},
        {"the output is the base", {"--base", "<D>/base.exe", "--out", "<D>/./base.exe"}, 1,
         "--out <D>/./base.exe is the base itself"},
        {"a jar that is no zip", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/text.jar"}, 1,
         "the jar <D>/text.jar is not a zip archive"},
        {"a missing jar", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/none.jar"}, 1,
         "cannot read the jar <D>/none.jar"},
        {"a missing jpif file", {"--base", "<B>", "--out", "<O>", "--jpif", "<D>/none.jpif"}, 1,
         "cannot read the jpif file <D>/none.jpif"},
        {"a text too long for the version record", {"--base", "<B>", "--out", "<O>", "--product-name", longText}, 1,
         "the text of FileDescription is too long for the version record", true},
        {"texts too long together", {"--base", "<B>", "--out", "<O>", "--company-name", half, "--legal-copyright", half}, 1,
         "the texts together are too long for the version record", true},
        {"a jar and a jpif file", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--jpif", "<D>/app.jpif"}, 1,
         "--jar and --jpif exclude each other"},
        {"an unknown execution level", {"--base", "<B>", "--out", "<O>", "--execution-level", "admin"}, 1,
         "--execution-level admin is none of asInvoker, highestAvailable and requireAdministrator"},
        {"an unknown option", {"--base", "<B>", "--out", "<O>", "--colour", "blue"}, 2,
         "unknown option --colour (launcher-pack --help lists them)"},
        {"no output", {"--base", "<B>"}, 2, "--out is required (launcher-pack --help lists the options)"},
        {"an output folder that does not exist", {"--base", "<B>", "--out", "<D>/nowhere/MyApp.exe"}, 1,
         "the folder <D>/nowhere does not exist", false, true},
        {"a product version that is no version", {"--base", "<B>", "--out", "<O>", "--product-version", "1.2.3-beta"},
         1, "--product-version 1.2.3-beta is not a version of one to four numbers up to 65535 (a text such as "
            "1.2.3-beta goes to --product-version-text)"},
        {"a bare version as the runtime", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--runtime", "17"},
         1, "--runtime 17 is a version, not a path: write 17+ for Java 17 or later"},
        {"a runtime without a jar", {"--base", "<B>", "--out", "<O>", "--runtime", "17+"}, 1,
         "--runtime goes with --jar only"},
        {"an option without a jar", {"--base", "<B>", "--out", "<O>", "--option", "-Xmx1g"}, 1,
         "--option goes with --jar only"},
        {"a class-data cache without a jar", {"--base", "<B>", "--out", "<O>", "--class-data-cache"}, 1,
         "--class-data-cache goes with --jar only"},
        {"a class-data cache twice",
         {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--class-data-cache", "--class-data-cache"}, 2,
         "--class-data-cache is given twice"},
        {"an option that is a class", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--option", "Main"},
         1, "--option Main is no VM option: each one begins with -"},
        {"an option whose value is the next argument", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar",
                                                        "--option", "-Xmx1g", "--option", "--add-opens"},
         1, "--option --add-opens takes its value from the next argument: give both in one text, such as "
            "--add-opens=java.base/java.lang=ALL-UNNAMED"},
        {"-cp as an option", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--option", "-cp"}, 1,
         "--option -cp takes its value from the next argument"},
        {"-jar as an option", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--option", "-jar"}, 1,
         "--option -jar names what to run: the executable runs its own jar"},
        {"a module as an option", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--option", "-m"}, 1,
         "--option -m names what to run: the executable runs its own jar"},
        {"-version as an option", {"--base", "<B>", "--out", "<O>", "--jar", "<D>/app.jar", "--option", "-version"},
         1, "--option -version is answered by the launcher itself, not given to the VM"},
    };
    for (const Packer& packer : Packers()) {
        for (const BadCase& c : cases) {
            if (packer.windows && (c.beyondWindowsCommandLine || c.linuxOnly)) continue;
            SCOPED_TRACE(packer.name + ": " + c.label);
            std::string dir = NewWinTestDir("packbad");
            std::string base = dir + "/base.exe";
            // Each case works with its own copy of the launcher, so a command that wrote to its
            // base would damage neither the build nor the next case.
            CopyFile(BuiltWinLauncher(), base, 0755);
            WriteFile(dir + "/text.exe", "not an executable\n");
            WriteFile(dir + "/appended.exe", ReadFile(BuiltWinLauncher()) + ReadFile(std::string(JAVA_FIXTURES) + "/app.jar"));
            if (c.label == "a signed base") SignExecutable(base, dir + "/signed.exe");
            WriteFile(dir + "/picture.png", "\x89PNG\r\n\x1a\n....");
            // One directory entry of a 40-byte image at offset 22, which is neither kind.
            WriteFile(dir + "/broken.ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x28\0\0\0\x16\0\0\0", 22) +
                                               std::string(40, 'z'));
            std::string norecord = ReadFile(BuiltWinLauncher());
            // Changes a single letter and leaves the length alone, so the executable is otherwise
            // intact and the missing record is the one reason to refuse it.
            norecord[norecord.rfind("PLSZ") + 3] = 'X';  // the record, after the code's own "PLSZ"
            WriteFile(dir + "/norecord.exe", norecord);
            WriteFile(dir + "/text.jar", "Main-Class: app.Main\n");
            // A bitmap whose header claims a width of 0x7FFFFFFF, with 16 bytes of data.
            std::string huge = std::string("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0\x38\0\0\0\x16\0\0\0", 22) +
                               std::string("\x28\0\0\0\xff\xff\xff\x7f\x20\0\0\0\1\0\x20\0", 16) +
                               std::string(24 + 16, '\0');
            WriteFile(dir + "/huge.ico", huge);
            // Nobody writes to this FIFO, so a command that simply opened it for reading would
            // wait forever and not return an error.
            if (c.linuxOnly) {
                ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0644));
            }
            if (c.label == "a base longer than 16 MiB") {
                int fd = open((dir + "/large.exe").c_str(), O_WRONLY | O_CREAT, 0644);
                ASSERT_GE(fd, 0);
                // ftruncate extends the file to 17 MiB without writing any data, which is 1 MiB
                // past the limit and quick to make.
                ASSERT_EQ(0, ftruncate(fd, (off_t)17 << 20));
                close(fd);
            }
            CopyFile(std::string(JAVA_FIXTURES) + "/app.jar", dir + "/app.jar", 0644);
            WriteFile(dir + "/app.jpif", "1.4\r\napp.Main\r\n");
            MakeDirs(dir + "/out");
            std::string out = dir + "/out/MyApp.exe";
            // An output is already in place, so a refused command must neither remove it nor begin
            // to overwrite it. It is written before the listing is taken, so that the listing
            // includes the out folder.
            WriteFile(out, "the previous executable");
            std::vector<std::string> before = Listing(dir);
            std::vector<std::string> args;
            for (const std::string& arg : c.args) args.push_back(Fill(arg, base, out, dir));
            PackResult result = RunPack(packer, args);
            EXPECT_EQ(c.status, result.status);
            EXPECT_EQ("", result.out);
            std::string expected = Fill(c.message, base, out, dir);
            // RunPack converted each argument that begins with '/', so the same arguments are
            // looked up in the expected message and converted alike. A path that appears in no
            // argument as a whole, such as <D>/nowhere, cannot be translated this way; that case
            // is marked linuxOnly.
            if (packer.windows) {
                // The Windows command names the paths as it was given them.
                for (const std::string& arg : c.args) {
                    std::string unixPath = Fill(arg, base, out, dir);
                    if (unixPath.empty() || unixPath[0] != '/') continue;
                    for (size_t at = expected.find(unixPath); at != std::string::npos;
                         at = expected.find(unixPath, at + 1))
                        expected.replace(at, unixPath.size(), WinePath(unixPath));
                }
            }
            // 15 is the length of "launcher-pack: ". Just the start of the line is compared, so a
            // case may leave out the reason that follows a path.
            EXPECT_EQ("launcher-pack: " + expected,
                      result.err.substr(0, std::min(result.err.size(), 15 + expected.size())));
            // Exactly one line end: the prefix comparison above would not notice a second message
            // or a usage text after the first.
            EXPECT_EQ(1u, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
            // Listing does not enter subdirectories, so the output's folder is checked separately
            // on the next line.
            EXPECT_EQ(before, Listing(dir));
            EXPECT_EQ((std::vector<std::string>{"MyApp.exe"}), Listing(dir + "/out"));
            EXPECT_EQ("the previous executable", ReadFile(out));
            EXPECT_TRUE(ReadFile(BuiltWinLauncher()) == ReadFile(base)) << "the base changed";
        }
    }
}

// An output that existed before stays as it was unless the whole new set
// is in place. The executable's rename is made to fail: the output
// directory is sticky and the old executable another user's (the Linux
// command runs as nobody), while the old jpif file is the command's own
// user's. The old jpif file, already replaced by then, is put back. A jpif
// name that is a directory stops the command before anything is replaced.
TEST(WinePack, AFailedReplacementLeavesTheOldExecutableAndJpifFile) {
    // Root is needed twice, to give the old jpif file to another user and to start the command as
    // that user.
    if (geteuid() != 0) GTEST_SKIP() << "files of two owners and a run as nobody need root";
    struct Case {
        const char* what;
        bool jpifIsDirectory;
        std::string message;  // <O> the output's directory
    };
    const std::vector<Case> cases = {
        {"the executable's rename fails", false, "cannot replace <O>/keep.exe"},
        {"the jpif name is a directory", true, "cannot keep a copy of <O>/keep.jpif while it is replaced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = NewWinTestDir("packkeep");
        // The command runs as another user here, so that user must be able to enter the directory
        // and read the inputs. The modes are set explicitly because those of newly created files
        // depend on the umask.
        ASSERT_EQ(0, chmod(dir.c_str(), 0755));
        std::string base = dir + "/base.exe";
        CopyFile(BuiltWinLauncher(), base, 0644);
        WriteFile(dir + "/new.jpif", "1.4\nnew.Main\n");
        ASSERT_EQ(0, chmod((dir + "/new.jpif").c_str(), 0644));
        std::string outDir = dir + "/w";
        MakeDirs(outDir);
        // Anyone may create files in a sticky directory, but replacing one takes its owner or the
        // directory's. The command can therefore write its temporary files and replace keep.jpif,
        // which is given to user 65534 below, yet it fails on keep.exe, which root owns.
        ASSERT_EQ(0, chmod(outDir.c_str(), 01777));
        std::string exe = outDir + "/keep.exe", jpif = outDir + "/keep.jpif";
        WriteFile(exe, "the previous executable");
        if (c.jpifIsDirectory) {
            // The directory has an entry inside, so it can be neither replaced by a rename nor
            // removed as an empty one.
            MakeDirs(jpif + "/inside");
        } else {
            WriteFile(jpif, "1.4\nold.Main\n");
            ASSERT_EQ(0, chown(jpif.c_str(), 65534, 65534));
        }
        std::vector<std::string> before = Listing(outDir);
        ProcessSpec spec;
        spec.argv = {LAUNCHER_PACK_PATH, "--base", base, "--out", exe, "--jpif", dir + "/new.jpif"};
        spec.runAsUser = 65534;
        spec.runAsGroup = 65534;
        ProcessResult result = RunProcess(spec);
        EXPECT_EQ(1, result.status);
        // Here the whole error output is compared, line end included, so a failure while restoring
        // the old files could not pass with a second message.
        EXPECT_EQ("launcher-pack: " + FillMarks(c.message, {{"<O>", outDir}}) + "\n", result.err);
        EXPECT_EQ(before, Listing(outDir)) << "temporary files left behind";
        EXPECT_EQ("the previous executable", ReadFile(exe));
        if (!c.jpifIsDirectory) {
            // By the time the executable's rename fails the new jpif file has been in place, so
            // these contents show that the old one was put back and not merely left alone.
            EXPECT_EQ("1.4\nold.Main\n", ReadFile(jpif));
        }
    }
}


// The Windows command writes the paths the launcher reads: an output at a
// drive's root (C:\ is the rig's prefix's drive_c), at a share's root
// (Wine's dosdevices\unc names a share), at a path past MAX_PATH, and one
// made with --utf8 in a folder whose name code page 1252 cannot write
// (the command, in that code page, is started there and given the output
// by its name). Each output's jpif file is copied beside it, and the
// launcher, made that way, runs from there with its rows.
TEST(WinePack, TheWindowsCommandWritesThePathsTheLauncherReads) {
    if (!(WineRigArch() == "win64" && WinBuildGiven("win64"))) GTEST_SKIP() << "the Windows command is 64-bit";
    struct Case {
        const char* what;
        std::string folder;  // Unix folder of the output (<P>: the prefix, <D>: the test's folder)
        std::string out;     // as given to the command (<W>: the folder's Windows path)
        bool fromFolder;     // the command starts in the folder
        std::vector<std::string> extra;
    };
    // The three components make 99 + 1 + 99 + 1 + 60 = 260 characters before any parent folder is
    // added, while each stays below the 255 that file systems commonly allow for one name.
    const std::string deep = std::string(99, 'd') + "/" + std::string(99, 'e') + "/" + std::string(60, 'f');
    const std::vector<Case> cases = {
        {"a drive's root", "<P>/drive_c", "C:\\packroot-<N>.exe", false, {}},
        {"a drive's root written with a slash", "<P>/drive_c", "C:/packroot-<N>.exe", false, {}},
        {"a share's root", "<D>/share", "\\\\packhost\\share-<N>\\packroot-<N>.exe", false, {}},
        {"a path past MAX_PATH", "<D>/" + deep, "<W>\\long-<N>.exe", false, {}},
        {"--utf8 in a folder outside the code page", "<D>/\xe4\xb8\xad\xe6\x96\x87", "U8-<N>.exe", true, {"--utf8"}},
    };
    std::string dir = NewWinTestDir("packpaths");
    std::string home = MakeWinRuntimeHome(dir + "/rt", "-client KNOWN\r\n");
    // The row "r" becomes the program's first argument; the launch below adds "u", and the stub
    // must report them in that order.
    WriteFile(dir + "/app.jpif", WinePath(home) + "\r\napp.Main\r\nr\r\n");
    // The parent of the share links must exist before a case creates its symlink there.
    MakeDirs(WinePrefix() + "/dosdevices/unc/packhost");
    for (size_t i = 0; i < cases.size(); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // The drive's root and the share names belong to the prefix and not to this test's
        // directory, so process id and case index, such as 4711-2, keep one run's files apart from
        // another's.
        std::string n = std::to_string(getpid()) + "-" + std::to_string(i);
        std::string folder = FillMarks(c.folder, {{"<P>", WinePrefix()}, {"<D>", dir}});
        MakeDirs(folder);
        std::string share = WinePrefix() + "/dosdevices/unc/packhost/share-" + n;
        if (c.out.find("share-") != std::string::npos) {
            ASSERT_EQ(0, symlink(folder.c_str(), share.c_str()));
        }
        std::string out = FillMarks(c.out, {{"<W>", WinePath(folder)}, {"<N>", n}});
        // The cases use both kinds of slash. For a bare name such as the --utf8 case's,
        // find_last_of returns npos, and adding 1 wraps to 0, so the whole text is the name.
        std::string name = out.substr(out.find_last_of("\\/") + 1);
        std::string stem = name.substr(0, name.size() - 4);
        // Started directly and not through RunPack, because the output must reach the command
        // exactly as the case spells it and one case needs its own working folder.
        WineSpec spec;
        spec.program = WinBuildDir("win64") + "/launcher-pack.exe";
        spec.args = {"--base", WinePath(BuiltWinLauncher()), "--out", out, "--jpif", WinePath(dir + "/app.jpif")};
        spec.args.insert(spec.args.end(), c.extra.begin(), c.extra.end());
        if (c.fromFolder) spec.cwd = folder;
        spec.relay = false;
        spec.speaksWhenItFails = true;
        WineResult packed = RunWine(spec);
        EXPECT_EQ(0, packed.status) << packed.err;
        EXPECT_EQ("", packed.err);
        std::string exe = folder + "/" + name;
        // Skips the launch, as there is nothing to run, but removes the share link first and lets
        // the remaining cases go on; an ASSERT would end the whole test.
        if (packed.status != 0) {
            unlink(share.c_str());
            continue;
        }
        EXPECT_EQ(ReadFile(dir + "/app.jpif"), ReadFile(folder + "/" + stem + ".jpif"));
        // Confirms that the case really exceeds MAX_PATH, which is 260, however short the path of
        // the test directory is.
        if (c.out.find("long-") != std::string::npos) {
            EXPECT_LT(260u, WinePath(exe).size());
        }

        std::string stubLog = dir + "/stub-" + n + ".log";
        // The launch gets the test's directory and not the output's folder, so the jpif file has
        // to be found from the executable's own location.
        WineResult result = WinLaunch(
            {exe, {"u"}, {{"STUBJVM_CLASSES", "app/Main"}, {"STUBJVM_LOG", WinePath(stubLog)}}, dir});
        EXPECT_EQ(0, result.status) << result.err;
        EXPECT_EQ("main app/Main args=[r][u]", StubMainLine(stubLog));
        // Files at the drive's root outlive the test's directory, so they are removed by hand. For
        // cases without a share the last unlink finds nothing, and its failure is ignored.
        unlink(exe.c_str());
        unlink((folder + "/" + stem + ".jpif").c_str());
        unlink(share.c_str());
    }
}


// A second name of the base (a hard link) is the base, in a folder whose
// path is past MAX_PATH too: both commands tell one file by its volume and
// index and leave it as it was.
TEST(WinePack, ALinkToTheBaseAtALongPathIsTheBaseItself) {
    for (const Packer& packer : Packers()) {
        SCOPED_TRACE(packer.name);
        std::string dir = NewWinTestDir("packlink");
        std::string folder = dir + "/" + std::string(99, 'd') + "/" + std::string(99, 'e') + "/" + std::string(60, 'f');
        MakeDirs(folder);
        std::string base = folder + "/base.exe", link = folder + "/link.exe";
        CopyFile(BuiltWinLauncher(), base, 0644);
        // The leading :: is needed because the local string named link hides the system function.
        ASSERT_EQ(0, ::link(base.c_str(), link.c_str()));
        // Without this length the test would pass and say nothing about long paths, so it stops
        // when the folder turns out too short.
        ASSERT_LT(260u, WinePath(link).size());
        PackResult packed = RunPack(packer, {"--base", base, "--out", link});
        EXPECT_EQ(1, packed.status);
        // The message repeats the path as the command received it, and RunPack gave the Windows
        // command the Windows form.
        std::string shown = packer.windows ? WinePath(link) : link;
        EXPECT_EQ("launcher-pack: --out " + shown + " is the base itself\n", packed.err);
        // Both names lead to the same data, so anything written through link.exe would show up
        // here in base.exe.
        EXPECT_EQ(ReadFile(BuiltWinLauncher()), ReadFile(base));
        EXPECT_EQ((std::vector<std::string>{"base.exe", "link.exe"}), Listing(folder));
    }
}

}  // namespace
