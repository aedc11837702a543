// What the launcher's text reading makes of arbitrary bytes, computed here
// from the reading rules so that hostile files can be checked against it:
// 0x1A ends the file, a carriage return directly before a line feed is
// dropped, each line feed ends a line, a last line without one counts, and a
// NUL byte ends a line's text. Shared by the hostile-input tests of both
// hosts, with a deterministic byte generator for their binary files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace hostile {

inline std::vector<std::string> TextLines(const std::string& bytes) {
    std::string cut = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < cut.size(); i++) {
        char c = cut[i];
        if (c == '\r' && i + 1 < cut.size() && cut[i + 1] == '\n') continue;
        if (c == '\n') {
            lines.push_back(line.substr(0, line.find('\0')));
            line.clear();
            continue;
        }
        line += c;
    }
    if (!line.empty()) lines.push_back(line.substr(0, line.find('\0')));
    return lines;
}

// The jpif rows of a file: comments ('#' first) skipped, at most 100 rows;
// *overLimit tells whether a further row made the reader stop.
inline std::vector<std::string> JpifRows(const std::string& bytes, bool* overLimit) {
    std::vector<std::string> rows;
    *overLimit = false;
    for (const std::string& line : TextLines(bytes)) {
        if (!line.empty() && line[0] == '#') continue;
        if (rows.size() == 100) {
            *overLimit = true;
            break;
        }
        rows.push_back(line);
    }
    return rows;
}

// "java.cfg[i] = ->row<-\n" for each row.
inline std::string JpifEcho(const std::vector<std::string>& rows) {
    std::string text;
    for (size_t i = 0; i < rows.size(); i++)
        text += "java.cfg[" + std::to_string(i) + "] = ->" + rows[i] + "<-\n";
    return text;
}

struct VmConfigReading {
    std::string warnings;  // the standard error stream, "\n" line ends
    std::string echo;      // the "jvm.cfg[%d] = ->%s<-\n" trace lines
    int entries = 0;
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The VM configuration file's rules: every line counts for the line
// numbers; '#' first is a comment; no leading '-' warns; the name runs to
// the first blank; nothing after it skips the row; the keyword is matched
// by prefix (KNOWN, ALIASED_TO, WARN, ERROR), an unknown one warns and
// counts as KNOWN; ALIASED_TO without an alias token skips the row.
inline VmConfigReading ReadVmConfig(const std::string& bytes, const std::string& path) {
    VmConfigReading r;
    int number = 0;
    for (const std::string& row : TextLines(bytes)) {
        number++;
        if (!row.empty() && row[0] == '#') continue;
        std::string where = " on line " + std::to_string(number) + " of `" + path + "'\n";
        if (row.empty() || row[0] != '-') r.warnings += "Warning: no leading -" + where;
        size_t nameEnd = 0;
        while (nameEnd < row.size() && !IsBlank(row[nameEnd])) nameEnd++;
        size_t word = nameEnd;
        while (word < row.size() && IsBlank(row[word])) word++;
        bool skipped = false;
        std::string rest = row.substr(word);
        if (rest.empty()) {
            r.warnings += "Warning: missing VM type" + where;
            skipped = true;
        } else if (rest.compare(0, 5, "KNOWN") == 0 || rest.compare(0, 4, "WARN") == 0 ||
                   rest.compare(0, 5, "ERROR") == 0 || rest.compare(0, 6, "IGNORE") == 0) {
        } else if (rest.compare(0, 10, "ALIASED_TO") == 0) {
            size_t at = word;
            while (at < row.size() && !IsBlank(row[at])) at++;
            while (at < row.size() && IsBlank(row[at])) at++;
            if (at == row.size()) {
                r.warnings += "Warning: missing VM alias" + where;
                skipped = true;
            }
        } else {
            r.warnings += "Warning: unknown VM type" + where;
        }
        r.echo += "jvm.cfg[" + std::to_string(r.entries) + "] = ->" + row.substr(0, nameEnd) + "<-\n";
        if (!skipped) r.entries++;
    }
    return r;
}

// Deterministic hostile bytes: seed, length, and how often the bytes that
// matter to the reader come (line ends, CR, NUL, '#', blanks, keywords);
// ctrlZ = false leaves 0x1A out, so that the whole file is read.
inline std::string HostileBytes(uint32_t seed, size_t length, bool ctrlZ, bool keywords) {
    static const char* const pieces[] = {"\n", "\r\n", "\r", "", "#", " ", "\t", "-"};
    static const char* const words[] = {"KNOWN", "ALIASED_TO", "WARN", "ERROR", "IGNORE", "-x"};
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < length) {
        uint32_t pick = random() % 32;
        if (pick < 8) {
            if (pick == 3)
                bytes += '\0';  // a NUL byte
            else
                bytes += pieces[pick];
        } else if (pick < 10 && keywords) {
            bytes += words[random() % (sizeof words / sizeof words[0])];
        } else if (pick == 10 && ctrlZ && random() % 64 == 0) {
            bytes += '\x1a';
        } else {
            char c = (char)(random() & 0xff);
            if (c == '\x1a' && !ctrlZ) c = 'z';
            bytes += c;
        }
    }
    return bytes;
}

// count jvm.cfg rows "-vm000000 KNOWN", "-vm000001 KNOWN", ..., each ended
// by lineEnd.
inline std::string ManyVmRows(int count, const char* lineEnd) {
    std::string bytes;
    char row[32];
    for (int i = 0; i < count; i++) {
        snprintf(row, sizeof row, "-vm%06d KNOWN%s", i, lineEnd);
        bytes += row;
    }
    return bytes;
}

}  // namespace hostile
