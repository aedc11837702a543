// The stack of the application's thread: -Xss sizes as the VM reads them,
// and the size the thread gets from a VM option list.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "vmstart/vmstart.h"

// Runs tables of option texts through ParseStackSize and ApplicationStackSize. The first test
// checks whether a size text is readable and how many bytes it means. The second appends options
// to a VmOptionList and checks the size chosen for the thread, together with the option text that
// decided it.
TEST(ThreadStack, StackSizesReadAsTheVmReadsThem) {
  struct Case {
    const char* text;
    bool parsed;
    // A size too large for 64 bits is still read and gives UINT64_MAX. 17179869184g is 2^34 times
    // 2^30, or 2^64, one more than fits.
    uint64_t bytes;
  } cases[] = {
      {"1048576", true, 1048576},
      {"0", true, 0},
      {"512k", true, 512u << 10},
      {"512K", true, 512u << 10},
      {"16m", true, 16u << 20},
      {"16M", true, 16u << 20},
      {"1g", true, 1u << 30},
      {"3G", true, 3ull << 30},
      {"01m", true, 1u << 20},
      {"18446744073709551615", true, UINT64_MAX},
      {"18446744073709551616", true, UINT64_MAX},
      {"99999999999999999999999k", true, UINT64_MAX},
      {"17179869184g", true, UINT64_MAX},
      {"", false, 0},
      {"m", false, 0},
      {"1x", false, 0},
      {"1mm", false, 0},
      {"+1m", false, 0},
      {"-1", false, 0},
      {" 1m", false, 0},
      {"1m ", false, 0},
      {"1.5m", false, 0},
      {"1t", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The marker is compared only for readable texts, so what a failed parse leaves here is not
    // fixed by the test.
    uint64_t bytes = 12345;
    EXPECT_EQ(c.parsed, ParseStackSize(c.text, &bytes));
    if (c.parsed) {
      EXPECT_EQ(c.bytes, bytes);
    }
  }
}

TEST(ThreadStack, TheLastReadableXssSizesTheThreadWithinItsBounds) {
  const size_t fallback = 1 << 20;
  struct Case {
    const char* name;
    std::vector<std::string> options;
    size_t size;
    const char* option;  // NULL: the default
  } cases[] = {
      {"no -Xss: the default", {"-Djava.class.path=.", "-Xmx1g"}, fallback, nullptr},
      {"one -Xss", {"-Xss16m", "-Dx=1"}, 16u << 20, "-Xss16m"},
      {"the last one", {"-Xss16m", "-Xss2m"}, 2u << 20, "-Xss2m"},
      {"an unreadable one after a readable one", {"-Xss8m", "-Xss1x"}, 8u << 20, "-Xss8m"},
      {"-Xss0 last: the default, as the VM reads it", {"-Xss8m", "-Xss0"}, fallback, nullptr},
      {"below the least: raised to it", {"-Xss1k"}, leastApplicationStack, "-Xss1k"},
      {"above the largest: lowered to it", {"-Xss3g"}, mostApplicationStack, "-Xss3g"},
      {"the largest the VM takes", {"-Xss1g"}, 1u << 30, "-Xss1g"},
      {"-XX:ThreadStackSize is the VM's alone", {"-XX:ThreadStackSize=4096"}, fallback, nullptr},
      {"a property that begins like it is none", {"-Dx=-Xss8m", "-Xs8m"}, fallback, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VmOptionList list = {};
    // The list gets pointers into the case's strings, which outlive it.
    for (const std::string& option : c.options) AppendVmOption(&list, (char*)option.c_str(), NULL);
    // Starts as a non-NULL text, so a default case passes only if the call itself writes NULL.
    const char* option = "unset";
    EXPECT_EQ(c.size, ApplicationStackSize(&list, fallback, &option));
    if (c.option == nullptr) {
      EXPECT_EQ(nullptr, option);
    } else {
      ASSERT_NE(nullptr, option);
      EXPECT_STREQ(c.option, option);
    }
    // Frees the array alone; the option texts belong to the case.
    free(list.options);
  }
}
