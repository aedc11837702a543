// Small helpers shared by the unit tests of the core: argument vectors the
// core may keep pointers into, temporary directories, capturing both
// standard streams, and resetting the VM table between cases.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "process.h"
#include "runtime/runtime.h"

// The POSIX message box as it reaches the standard error stream.
inline std::string BoxLine(const std::string& message) {
  return "Java Virtual Machine Launcher: " + message + "\n";
}

// Whether all of text matches the regular expression.
inline bool FullMatch(const std::string& text, const char* pattern) {
  testing::Matcher<const std::string&> matcher = testing::MatchesRegex(pattern);
  return matcher.Matches(text);
}

// An argument vector of writable texts, NULL-terminated, that stays in
// place for the life of the object (the core keeps pointers into it).
class ArgTexts {
 public:
  ArgTexts(std::vector<std::string> texts) : texts_(std::move(texts)) {
    for (std::string& text : texts_) pointers_.push_back(&text[0]);
    pointers_.push_back(nullptr);
  }
  ArgTexts(const ArgTexts&) = delete;
  ArgTexts& operator=(const ArgTexts&) = delete;

  int argc() const { return (int)texts_.size(); }
  char** argv() { return pointers_.data(); }
  char* at(size_t i) { return pointers_[i]; }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// The texts of a NULL-terminated vector of count entries; fails the test
// when the entry after the last is not NULL.
inline std::vector<std::string> VectorTexts(int count, char** vector) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; i++) texts.push_back(vector[i] != nullptr ? vector[i] : "<NULL>");
  EXPECT_EQ(vector[count], nullptr) << "the vector does not end after " << count << " entries";
  return texts;
}

// A temporary directory removed with everything in it when the object goes.
class TempDir {
 public:
  explicit TempDir(const std::string& tag) : path_(MakeTempDir(tag)) {}
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void MakeDir(const std::string& path) {
  if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("mkdir " + path);
}

struct Captured {
  std::string out, err;
};

// Runs body with the standard output and error captured separately.
template <typename Body>
Captured CaptureOutput(Body body) {
  fflush(stdout);
  fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  body();
  fflush(stdout);
  fflush(stderr);
  Captured captured;
  captured.out = testing::internal::GetCapturedStdout();
  captured.err = testing::internal::GetCapturedStderr();
  return captured;
}

// The VM table the tests load and select from.
inline VmTable vmTable = {nullptr, 0, 0};

// Frees and empties the VM table, so that the next load starts from
// nothing.
inline void ResetVmTable() { ReleaseVmTable(&vmTable); }

// A runtime home with the given jvm.cfg bytes at <home>/lib/jvm.cfg.
class RuntimeHome {
 public:
  explicit RuntimeHome(const std::string& cfg) : dir_("unit-home") {
    MakeDir(dir_ / "lib");
    WriteFile(cfgPath(), cfg);
  }
  const std::string& path() const { return dir_.path(); }
  std::string cfgPath() const { return dir_ / "lib/jvm.cfg"; }
  std::string operator/(const std::string& name) const { return dir_ / name; }

 private:
  TempDir dir_;
};

// Loads jvm.cfg of home into a fresh VM table; the load's own output
// (its warnings) is returned.
inline Captured LoadTable(const RuntimeHome& home, int* count = nullptr) {
  ResetVmTable();
  int loaded = -1;
  Captured captured = CaptureOutput([&] { loaded = LoadVmConfig(home.path().c_str(), &vmTable); });
  if (count != nullptr) *count = loaded;
  return captured;
}

// A named entry's bytes, as the launch record and the class-data cache's
// files keep them: the name's length, the name, the value's length (4
// bytes, little-endian) and the value.
inline std::string NamedEntryBytes(const std::string& name, const std::string& value) {
  std::string entry(1, (char)name.size());
  entry += name;
  for (int i = 0; i < 4; i++) entry += (char)(value.size() >> (8 * i));
  return entry + value;
}
