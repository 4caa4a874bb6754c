/*
 * Checks links that point to an object without owning it and empty themselves when it is
 * destroyed. The object carries a notifier as a member, whose end reaches the links still set to
 * it and runs their handlers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "editor_model/free_notifier.h"

namespace scandroft {
namespace {

struct TBorrowed {
  TFreeNotifier& FreeNotifier() { return FNotifier; }
  TFreeNotifier FNotifier;
};

TEST(FreeNotifierTest, ALinkEmptiesWhenItsObjectGoesAndRunsItsHandlerOnce) {
  auto object = std::make_unique<TBorrowed>();
  int freed = 0;
  TFreeLink<TBorrowed> link([&] { ++freed; });
  link.Set(object.get());
  object.reset();
  EXPECT_EQ(link.Get(), nullptr);
  EXPECT_EQ(freed, 1);
}

TEST(FreeNotifierTest, ALinkSetElsewhereOrGoneFirstIsNotTold) {
  auto first = std::make_unique<TBorrowed>();
  auto second = std::make_unique<TBorrowed>();
  int freed = 0;
  TFreeLink<TBorrowed> link([&] { ++freed; });
  link.Set(first.get());
  link.Set(second.get());
  first.reset();
  EXPECT_EQ(link.Get(), second.get());
  EXPECT_EQ(freed, 0);
  {
    // Has to sign off from second when it goes, as second outlives it.
    TFreeLink<TBorrowed> shortLived;
    shortLived.Set(second.get());
  }
  second.reset();  // must not reach the link that went first
  EXPECT_EQ(freed, 1);
}

TEST(FreeNotifierTest, AHandlerMayLinkTheOtherLinksElsewhere) {
  auto object = std::make_unique<TBorrowed>();
  TBorrowed spare;
  TFreeLink<TBorrowed> second;
  // Whichever link is told first, second must end at spare: the dying object may not empty a link
  // that has moved on.
  TFreeLink<TBorrowed> first([&] { second.Set(&spare); });
  first.Set(object.get());
  second.Set(object.get());
  object.reset();
  EXPECT_EQ(first.Get(), nullptr);
  EXPECT_EQ(second.Get(), &spare);
}

}  // namespace
}  // namespace scandroft
