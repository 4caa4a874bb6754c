/*
 * Checks that a named mutex has one holder at a time, both between objects in this process and
 * against message_peer in another. Each test first selects the test message folder, where the lock
 * files are made.
 */
#include "platform/messages/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/exceptions.h"
#include "tests/platform/messages/message_test_support.h"

using namespace scandroft;
using namespace scandroft::test;

TEST(NamedMutex, OneHolderAtATime) {
  const std::string folder = UseTestMessageFolder();
  TNamedMutex first("OneHolder");
  // Same name, same process: the hold belongs to the object, so this one is refused while the
  // first holds it.
  TNamedMutex second("OneHolder");
  TNamedMutex other("AnotherName");
  EXPECT_TRUE(first.TryAcquire());
  EXPECT_TRUE(first.TryAcquire()) << "taking it again while held";
  EXPECT_FALSE(second.TryAcquire());
  EXPECT_TRUE(other.TryAcquire()) << "names are independent";
  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_TRUE(second.TryAcquire());
  EXPECT_FALSE(first.TryAcquire());

  // lstat looks at the entry itself, so a symbolic link in its place would not pass with its
  // target's mode.
  struct stat st {};
  ASSERT_EQ(::lstat((folder + "/OneHolder.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(NamedMutex, IsFreeWhenItsHolderIsGone) {
  UseTestMessageFolder();
  auto holder = std::make_unique<TNamedMutex>("Gone");
  ASSERT_TRUE(holder->TryAcquire());
  // The peer exits with 1 when TryAcquire fails and 0 when it succeeds; wrong arguments would give
  // 2.
  EXPECT_EQ(RunPeer({"trylock", "Gone"}), 1) << "another process is refused while held";
  holder.reset();
  EXPECT_EQ(RunPeer({"trylock", "Gone"}), 0);
  TNamedMutex again("Gone");
  EXPECT_TRUE(again.TryAcquire()) << "the peer's hold ended with its process";
}

TEST(NamedMutex, RefusesNamesThatAreNotPlainWords) {
  UseTestMessageFolder();
  // Empty, climbing up, containing a slash, starting with a dot, and digits alone: the constructor
  // itself refuses each, before any attempt to acquire.
  for (const char* name : {"", "../up", "a/b", ".hidden", "1234"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(TNamedMutex{name}, EArgumentError);
  }
}
