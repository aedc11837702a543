// The one growth helper every list grows through: its first capacity,
// doubling from there, the items kept in order, and a need no count can
// hold ending the process as running out of memory does.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "base/memory.h"

TEST(GrowItemsTest, EachListsFirstCapacityThenDoubling) {
  // The growth rules of the launcher's lists: the VM table starts at 10
  // entries, the VM option list at 4 options, a list of texts at 8 slots,
  // a text or a byte buffer at 64 bytes.
  struct Case {
    const char* list;
    int first;
    std::vector<std::pair<int, int>> appendedCapacity;  // after n appends, the capacity
  } cases[] = {
      {"VM table", 10, {{1, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 40}, {45, 80}}},
      {"VM option list", 4, {{1, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 16}, {17, 32}, {100, 128}}},
      {"list of texts", 8, {{1, 8}, {8, 8}, {9, 16}, {1000, 1024}}},
      {"text", 64, {{1, 64}, {64, 64}, {65, 128}, {100000, 131072}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    for (const auto& [appended, capacity] : c.appendedCapacity) {
      SCOPED_TRACE(appended);
      int* items = nullptr;
      int count = 0, room = 0;
      for (int i = 0; i < appended; i++) {
        GrowItems(&items, count, count + 1, &room, c.first);
        items[count++] = i * 7;
      }
      EXPECT_EQ(room, capacity);
      for (int i = 0; i < count; i++) ASSERT_EQ(items[i], i * 7) << "item " << i << " kept in place";
      free(items);
    }
  }
}

TEST(GrowItemsTest, ALargeNeedGrowsInOneStepToThePowerThatHoldsIt) {
  struct Case {
    size_t capacity, needed, first, grown;
  } cases[] = {
      {0, 0, 64, 64},    {0, 1, 64, 64},     {0, 65, 64, 128},      {64, 65, 64, 128},
      {64, 1000, 64, 1024}, {10, 11, 64, 20}, {3, 1 << 20, 8, 3 << 19},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GrownCapacity(c.capacity, c.needed, c.first, SIZE_MAX), c.grown)
        << c.capacity << " for " << c.needed << " from " << c.first;
  // Near the limit the capacity stops at the limit instead of overflowing.
  EXPECT_EQ(GrownCapacity(SIZE_MAX / 2 + 2, SIZE_MAX / 2 + 3, 8, SIZE_MAX), SIZE_MAX);
}

TEST(GrowItemsTest, TheCapacityStaysWithinWhatTheCountHolds) {
  // Doubling 20000 would pass what a 16-bit count holds: the list stops at
  // the most it can count.
  char* items = nullptr;
  int16_t room = 0;
  GrowItems(&items, (int16_t)0, (int16_t)20000, &room, (int16_t)10);
  EXPECT_EQ(room, 20480);
  GrowItems(&items, (int16_t)20000, (int16_t)20481, &room, (int16_t)10);
  EXPECT_EQ(room, INT16_MAX);
  free(items);
}

TEST(GrowItemsTest, ANeedNoMemoryCanHoldEndsLikeMemoryRunningOut) {
  EXPECT_EXIT(
      {
        uint64_t* items = nullptr;
        size_t room = 0;
        GrowItems(&items, (size_t)0, SIZE_MAX / 4, &room, (size_t)8);
        exit(0);
      },
      testing::ExitedWithCode(1), "^malloc: ");
}

TEST(ItemListTest, AppendedItemsAreZeroedAndKeptInOrder) {
  struct Pair {
    int a;
    const char* b;
  };
  ItemList<Pair> list = {nullptr, 0, 0};
  for (int i = 0; i < 100; i++) {
    Pair* item = AppendNewItem(&list);
    EXPECT_EQ(item->a, 0);
    EXPECT_EQ(item->b, nullptr);
    item->a = i;
  }
  ASSERT_EQ(list.count, 100u);
  for (int i = 0; i < 100; i++) EXPECT_EQ(list.items[i].a, i);
  FreeItemList(&list);
  EXPECT_EQ(list.items, nullptr);
  EXPECT_EQ(list.count, 0u);
}
