#include "foundations/editdata/offset_corrector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace scandroft {
namespace {

TEST(OffsetCorrector, OppositeRecordCancelsTheLast) {
  TOffsetCorrector c;
  c.Add(10, 5);
  c.Add(10, -5);
  EXPECT_EQ(c.Count(), 0);
  c.Add(10, 5);
  c.Add(11, -5);
  EXPECT_EQ(c.Count(), 2);
}

TEST(OffsetCorrector, ReplacementThatGrows) {
  TOffsetCorrector c;
  c.AddReplacement(100, 3, 7);
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c[0].Position, 103);
  EXPECT_EQ(c[0].Delta, 4);
  for (auto [in, out] : {std::pair{99, 99}, {101, 101}, {103, 107}, {200, 204}})
    EXPECT_EQ(c.Correct(in), out) << in;
  for (auto [in, out] : {std::pair{105, 103}, {107, 103}, {108, 104}})
    EXPECT_EQ(c.Uncorrect(in), out) << in;
}

TEST(OffsetCorrector, ReplacementThatShrinks) {
  TOffsetCorrector c;
  c.AddReplacement(100, 7, 3);
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(c[0].Position, 103);
  EXPECT_EQ(c[0].Delta, -4);
  for (auto [in, out] : {std::pair{105, 103}, {107, 103}, {108, 104}, {102, 102}})
    EXPECT_EQ(c.Correct(in), out) << in;
  for (auto [in, out] : {std::pair{103, 107}, {102, 102}}) EXPECT_EQ(c.Uncorrect(in), out) << in;
}

TEST(OffsetCorrector, EqualLengthsRecordNothingAndRangesOfRecords) {
  TOffsetCorrector c;
  c.AddReplacement(5, 4, 4);
  EXPECT_EQ(c.Count(), 0);
  c.Add(10, 2);
  c.Add(20, 3);
  EXPECT_EQ(c.Correct(15), 17);
  EXPECT_EQ(c.Correct(19), 24);
  EXPECT_EQ(c.Uncorrect(24), 19);
  EXPECT_EQ(c.CorrectFrom(c.Count(), 15), 15);
  EXPECT_EQ(c.UncorrectBefore(0, 24), 24);
  EXPECT_EQ(c.CorrectFrom(1, 19), 19);       // only (20, +3)
  EXPECT_EQ(c.UncorrectDownTo(1, 24), 21);   // only (20, +3)
  EXPECT_EQ(c.UncorrectBefore(1, 24), 22);   // only (10, +2)
}

TEST(OffsetCorrector, CapacityGrowsBy1024AndClearKeepsIt) {
  TOffsetCorrector c;
  for (int i = 0; i < 1024; ++i) c.Add(i, 1);
  EXPECT_EQ(c.Capacity(), 1024);
  c.Add(5000, 1);
  EXPECT_EQ(c.Count(), 1025);
  EXPECT_EQ(c.Capacity(), 2048);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(c.Capacity(), 2048);
}

// The ranges of records, against one record applied at a time.
void ExpectRangesAgreeWithOneRecordAtATime(const TOffsetCorrector& c,
                                           const std::vector<TOffsetCorrector::Record>& edits,
                                           int reach) {
  auto one = [&](std::size_t k) {
    TOffsetCorrector single;
    single.Add(edits[k].Position, edits[k].Delta);
    return single;
  };
  const int count = static_cast<int>(edits.size());
  for (int index = 0; index <= count; ++index) {
    for (int o = 0; o <= reach; ++o) {
      std::int64_t forward = o, down = o, before = o;
      for (int k = index; k < count; ++k) forward = one(k).Correct(forward);
      for (int k = count; k-- > index;) down = one(k).Uncorrect(down);
      for (int k = index; k-- > 0;) before = one(k).Uncorrect(before);
      EXPECT_EQ(c.CorrectFrom(index, o), forward) << "from " << index << " offset " << o;
      EXPECT_EQ(c.UncorrectDownTo(index, o), down) << "down to " << index << " offset " << o;
      EXPECT_EQ(c.UncorrectBefore(index, o), before) << "before " << index << " offset " << o;
    }
  }
}

// Against a model: every character has an id (originals 0..L-1, inserted
// ones negative) and an offset is the gap before one character (or the end).
// A gap whose character is removed moves to the character after the removed
// range; a gap stays before its character when text is inserted there.
// Correct follows a gap of the original text forward through the edits;
// Uncorrect follows a gap of the edited text backward, where a gap before an
// inserted character moves to the character after the inserted run.
TEST(OffsetCorrector, AgreesWithAModelOfRandomEdits) {
  constexpr int kEnd = 1 << 30;
  auto indexOf = [&](const std::vector<int>& t, int id) {
    if (id == kEnd) return static_cast<int>(t.size());
    for (int i = 0; i < static_cast<int>(t.size()); ++i)
      if (t[i] == id) return i;
    return -1;
  };
  auto idAt = [&](const std::vector<int>& t, int i) {
    return i < static_cast<int>(t.size()) ? t[i] : kEnd;
  };
  std::mt19937 rng(12345);
  for (int round = 0; round < 600; ++round) {
    // Odd rounds edit in passes from left to right, as a replace does: each
    // edit at or after what the one before it left.
    const bool passes = round % 2;
    int cursor = 0;
    const int l = 1 + static_cast<int>(rng() % 30);
    std::vector<std::vector<int>> texts(1, std::vector<int>(l));
    for (int i = 0; i < l; ++i) texts[0][i] = i;
    std::vector<TOffsetCorrector::Record> edits;
    TOffsetCorrector c;
    int nextId = -1;
    const int count = 1 + static_cast<int>(rng() % 12);
    for (int e = 0; e < count; ++e) {
      std::vector<int> t = texts.back();
      const int n = static_cast<int>(t.size());
      if (passes && (cursor > n || rng() % 6 == 0)) cursor = 0;
      const int p = passes ? cursor + static_cast<int>(rng() % (n + 1 - cursor) % 3)
                           : static_cast<int>(rng() % (n + 1));
      std::int64_t delta;
      if (n > p && rng() % 2) {
        delta = -(1 + static_cast<int>(rng() % (n - p)));
      } else {
        delta = 1 + static_cast<int>(rng() % 5);
      }
      // A record that cancels the last one is covered above.
      if (!edits.empty() && edits.back().Position == p && edits.back().Delta == -delta) continue;
      c.Add(p, delta);
      edits.push_back({p, delta});
      if (delta > 0) {
        for (int k = 0; k < delta; ++k) t.insert(t.begin() + p, nextId--);
      } else {
        t.erase(t.begin() + p, t.begin() + p - delta);
      }
      texts.push_back(std::move(t));
      cursor = p + static_cast<int>(std::max<std::int64_t>(delta, 0));
    }
    for (int o = 0; o <= l; ++o) {
      int anchor = idAt(texts[0], o);
      for (std::size_t k = 0; k < edits.size(); ++k)
        if (indexOf(texts[k + 1], anchor) < 0)
          anchor = idAt(texts[k + 1], static_cast<int>(edits[k].Position));
      EXPECT_EQ(c.Correct(o), indexOf(texts.back(), anchor)) << "round " << round << " offset " << o;
    }
    const int n = static_cast<int>(texts.back().size());
    for (int o = 0; o <= n; ++o) {
      int anchor = idAt(texts.back(), o);
      for (std::size_t k = edits.size(); k-- > 0;)
        if (indexOf(texts[k], anchor) < 0)
          anchor = idAt(texts[k + 1], static_cast<int>(edits[k].Position + edits[k].Delta));
      EXPECT_EQ(c.Uncorrect(o), indexOf(texts[0], anchor)) << "round " << round << " offset " << o;
    }
    ExpectRangesAgreeWithOneRecordAtATime(c, edits, std::max(l, n) + 2);
  }
}

// Edits all over a text make a run of every record, and Correct and
// Uncorrect then read composed maps: they agree with the walk through the
// records (CorrectFrom(0), UncorrectDownTo(0)) after every kind of edit,
// with offsets asked for between edits (maps folded bit by bit), records
// that cancel the last one (also one folded in already), passes from left
// to right among the scattered edits, and copies.
TEST(OffsetCorrector, ComposedMapsAgreeWithTheWalkThroughRecords) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 40; ++round) {
    TOffsetCorrector c;
    std::int64_t size = 200 + static_cast<std::int64_t>(rng() % 2000);
    std::vector<TOffsetCorrector::Record> edits;
    auto expectAgree = [&](const TOffsetCorrector& k, int step) {
      for (std::int64_t o = -2; o <= size + 2; o += 1 + static_cast<std::int64_t>(rng() % 7)) {
        ASSERT_EQ(k.Correct(o), k.CorrectFrom(0, o)) << "round " << round << " step " << step << " offset " << o;
        ASSERT_EQ(k.Uncorrect(o), k.UncorrectDownTo(0, o)) << "round " << round << " step " << step << " offset " << o;
      }
    };
    const int steps = 60 + static_cast<int>(rng() % 200);
    for (int step = 0; step < steps; ++step) {
      const unsigned kind = rng() % 10;
      if (kind == 0 && !edits.empty()) {
        // Takes the last record back.
        const TOffsetCorrector::Record last = edits.back();
        c.Add(last.Position, -last.Delta);
        edits.pop_back();
        size -= last.Delta;
      } else if (kind == 1) {
        // A pass from left to right, as a replace all does.
        std::int64_t at = static_cast<std::int64_t>(rng() % 50);
        while (at + 10 < size) {
          const std::int64_t oldLength = 1 + static_cast<std::int64_t>(rng() % 4);
          const std::int64_t newLength = static_cast<std::int64_t>(rng() % 6);
          c.AddReplacement(at, oldLength, newLength);
          size += newLength - oldLength;
          at += newLength + 5 + static_cast<std::int64_t>(rng() % 40);
        }
        edits.clear();  // no cancelling across a pass
      } else {
        const std::int64_t at = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(size + 1));
        std::int64_t delta = 1 + static_cast<std::int64_t>(rng() % 3);
        if (rng() % 2 && at + delta <= size) delta = -delta;
        if (!edits.empty() && edits.back().Position == at && edits.back().Delta == -delta) continue;
        c.Add(at, delta);
        edits.push_back({at, delta});
        size += delta;
      }
      if (rng() % 3 == 0) expectAgree(c, step);
    }
    expectAgree(c, steps);
    const TOffsetCorrector copy = c;
    expectAgree(copy, steps);
    c.Clear();
    EXPECT_EQ(c.Correct(5), 5);
    EXPECT_EQ(c.Uncorrect(5), 5);
  }
}

// The maps kept between queries follow long streaks of taken-back records
// (undo after undo, through blocks merged long ago), records taken back
// and others added before the next query, and a history that falls below
// the maps' threshold and grows again: each query agrees with the walk
// through the records.
TEST(OffsetCorrector, KeptMapsFollowUndoAndRedo) {
  struct TCase {
    const char* Name;
    int Keys;        // records typed before the undo streaks begin
    int MaxStreak;   // records taken back in one go, at most
    bool QueryEach;  // ask for offsets after every record, or now and then
  };
  const TCase cases[] = {
      {"enters at one place, undone one by one", 300, 1, true},
      {"long streaks, queried after each step", 400, 120, true},
      {"streaks and retyping between queries", 600, 300, false},
      {"down to no maps and back", 40, 40, true},
  };
  std::mt19937 rng(8686);
  for (const TCase& tc : cases) {
    TOffsetCorrector c;
    std::vector<TOffsetCorrector::Record> typed;
    std::int64_t size = 5000;
    auto type = [&] {
      const std::int64_t at = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(size + 1));
      std::int64_t delta = 1 + static_cast<std::int64_t>(rng() % 3);
      if (rng() % 3 == 0 && at + delta <= size) delta = -delta;
      if (!typed.empty() && typed.back().Position == at && typed.back().Delta == -delta) return;
      c.Add(at, delta);
      typed.push_back({at, delta});
      size += delta;
    };
    auto undo = [&] {
      const TOffsetCorrector::Record last = typed.back();
      c.Add(last.Position, -last.Delta);
      typed.pop_back();
      size -= last.Delta;
    };
    auto expectAgree = [&](int step) {
      for (std::int64_t o = -1; o <= size + 1; o += 1 + static_cast<std::int64_t>(rng() % 97)) {
        ASSERT_EQ(c.Correct(o), c.CorrectFrom(0, o)) << tc.Name << " step " << step << " offset " << o;
        ASSERT_EQ(c.Uncorrect(o), c.UncorrectDownTo(0, o)) << tc.Name << " step " << step << " offset " << o;
      }
    };
    for (int i = 0; i < tc.Keys; ++i) {
      type();
      if (tc.QueryEach || i % 50 == 0) expectAgree(i);
    }
    for (int step = 0; step < 40; ++step) {
      const int streak = 1 + static_cast<int>(rng() % static_cast<unsigned>(tc.MaxStreak));
      for (int i = 0; i < streak && !typed.empty(); ++i) {
        undo();
        if (tc.QueryEach) expectAgree(step);
      }
      const int retyped = static_cast<int>(rng() % static_cast<unsigned>(streak + 1));
      for (int i = 0; i < retyped; ++i) {
        type();
        if (tc.QueryEach) expectAgree(step);
      }
      expectAgree(step);
    }
    ASSERT_EQ(c.Count(), static_cast<std::int32_t>(typed.size())) << tc.Name;
  }
}

}  // namespace
}  // namespace scandroft
