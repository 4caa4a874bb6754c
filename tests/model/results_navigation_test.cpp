// The six ways of finding a match by offset, against a brute-force reading
// of what each promises, over random files shaped like the engine's: sections
// lie apart in file order, matches lie inside their section without
// overlapping (empty and adjacent ones included), added in any order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "model/results/results_file.h"

namespace scandroft {
namespace {

// A match with its span in one offset system, source or target, so the reference searches below
// run unchanged for both.
struct TRef {
  const TResultsMatch* Match;
  std::int64_t Start, Stop;
};

// Matches in (section, match) order with the chosen offsets.
std::vector<TRef> InOrder(const TResultsFile& file, bool target) {
  // Position in this list settles ties in the reference searches, so it follows the file's section
  // and match indexes and not the order in which the test added things.
  std::vector<TRef> out;
  for (int i = 0; i < file.SectionCount(); ++i)
    for (int j = 0; j < file.Sections(i)->MatchCount(); ++j) {
      const TResultsMatch* m = file.Sections(i)->Matches(j);
      out.push_back({m, target ? m->TargetStart() : m->FileStart(),
                     target ? m->TargetStop() : m->FileStop()});
    }
  return out;
}

// Both ends count as inside, so with matches 2-5 and 5-8 the offset 5 gives the earlier one, the
// first hit of the loop. An empty match is passed over even when the offset lies exactly on it.
const TResultsMatch* RefAt(const std::vector<TRef>& all, std::int64_t offset) {
  for (const TRef& r : all)
    if (r.Start <= offset && offset <= r.Stop && r.Start != r.Stop) return r.Match;
  return nullptr;
}

// The strict comparison keeps the first of equal starts: with an empty match 5-5 followed by 5-8,
// offset 5 gives the empty one.
const TResultsMatch* RefNext(const std::vector<TRef>& all, std::int64_t offset) {
  const TRef* best = nullptr;
  for (const TRef& r : all)
    if (r.Start >= offset && (!best || r.Start < best->Start)) best = &r;
  return best ? best->Match : nullptr;
}

// Here the later of equal stops wins through the >=: with 2-5 followed by an empty 5-5, offset 5
// gives the empty one. A match that stops at 0 is never an answer, which matters for an empty
// match at the very start of the file.
const TResultsMatch* RefPrevious(const std::vector<TRef>& all, std::int64_t offset) {
  const TRef* best = nullptr;
  for (const TRef& r : all)
    if (r.Stop <= offset && r.Stop > 0 && (!best || r.Stop >= best->Stop)) best = &r;
  return best ? best->Match : nullptr;
}

// A random file; target offsets are the source offsets through a random
// strictly growing map.
std::int64_t BuildFile(TResultsFile& file, std::mt19937& random) {
  // Sections are planned first and added later, because the target map can be sized only once the
  // last position is known.
  struct TPlanned {
    std::int64_t Start, Stop;
    std::vector<std::pair<std::int64_t, std::int64_t>> Matches;
  };
  std::vector<TPlanned> sections;
  std::int64_t pos = random() % 3;
  const int sectionCount = static_cast<int>(random() % 6);
  for (int i = 0; i < sectionCount; ++i) {
    TPlanned s{pos, pos, {}};
    std::int64_t at = pos;
    const int matches = static_cast<int>(random() % 5);
    for (int j = 0; j < matches; ++j) {
      // A gap of 0 makes neighbours touch, and a length of 0 makes an empty match, so both edge
      // cases turn up often.
      at += random() % 3;
      const std::int64_t length = random() % 4;
      s.Matches.push_back({at, at + length});
      at += length;
    }
    s.Stop = at + random() % 3;
    sections.push_back(s);
    // The added 1 keeps sections apart even when the random part is 0: a stop of 7 puts the next
    // start at 8 to 10.
    pos = s.Stop + 1 + random() % 3;
  }
  // The map is indexed by source offset and must reach the last section's stop, which is below
  // pos. The extra 4 also keeps it non-empty when there are no sections, so map.back() below is
  // valid.
  std::vector<std::int64_t> map(static_cast<std::size_t>(pos + 4));
  std::int64_t t = random() % 4;
  // Each entry is 1 to 3 above the one before, so different source offsets stay different in the
  // target, and empty matches stay empty.
  for (auto& m : map) m = (t += 1 + random() % 3);

  std::vector<int> order(sections.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::shuffle(order.begin(), order.end(), random);
  for (int index : order) {
    const TPlanned& p = sections[static_cast<std::size_t>(index)];
    // The index serves as section number, so numbers follow file order although the sections are
    // added shuffled.
    TResultsSection* s = file.AddSection(nullptr, index, p.Start, p.Stop, -1, u"");
    s->SetOffsets(0, map[p.Start], map[p.Stop]);
    // The plan is const and shuffle works in place, hence the copy.
    auto matches = p.Matches;
    std::shuffle(matches.begin(), matches.end(), random);
    for (auto [start, stop] : matches)
      s->AddMatch(-1, u"", start, stop, 0, 0)->SetTarget(0, u"", map[start], map[stop]);
  }
  // Every map entry is larger than its own index, so this limit lies beyond the last source offset
  // as well as the last target offset.
  return map.back() + 2;
}

TEST(ResultsNavigation, AllSixFindsAgreeWithBruteForce) {
  // A fixed seed, so a failing round comes back when the test is run again.
  std::mt19937 random(20261214);
  for (int round = 0; round < 400; ++round) {
    TResultsFile file;
    const std::int64_t limit = BuildFile(file, random);
    for (bool target : {false, true}) {
      const std::vector<TRef> all = InOrder(file, target);
      // Starting at -1 also asks for an offset before anything in the file.
      for (std::int64_t offset = -1; offset <= limit; ++offset) {
        SCOPED_TRACE(testing::Message() << "round " << round << (target ? " target " : " source ")
                                        << "offset " << offset);
        EXPECT_EQ(target ? file.FindMatchAtTarget(offset) : file.FindMatchAt(offset),
                  RefAt(all, offset));
        EXPECT_EQ(target ? file.FindNextMatchInTarget(offset) : file.FindNextMatch(offset),
                  RefNext(all, offset));
        EXPECT_EQ(target ? file.FindPreviousMatchInTarget(offset) : file.FindPreviousMatch(offset),
                  RefPrevious(all, offset));
      }
    }
    // The first bad round is enough; going on would bury its trace under later failures.
    if (HasFailure()) break;
  }
}

TEST(ResultsNavigation, EdgesOfOneMatch) {
  TResultsFile file;
  TResultsSection* s = file.AddSection(nullptr, 1, 0, 30, -1, u"");
  TResultsMatch* m = s->AddMatch(-1, u"", 10, 15, 10, 15);
  TResultsMatch* empty = s->AddMatch(-1, u"", 20, 20, 20, 20);
  EXPECT_EQ(file.FindMatchAt(15), m) << "at its stop";
  EXPECT_EQ(file.FindMatchAt(10), m) << "at its start";
  EXPECT_EQ(file.FindMatchAt(16), nullptr);
  EXPECT_EQ(file.FindMatchAt(20), nullptr) << "an empty match is never found here";
  EXPECT_EQ(file.FindNextMatch(10), m);
  // Offset 11 lies inside the first match but past its start, so the search moves on to the empty
  // match at 20.
  EXPECT_EQ(file.FindNextMatch(11), empty);
  EXPECT_EQ(file.FindPreviousMatch(15), m);
  // The match starts before 14 but stops at 15, and it is the stop that must not lie beyond the
  // offset.
  EXPECT_EQ(file.FindPreviousMatch(14), nullptr);
  EXPECT_EQ(file.FindPreviousMatch(25), empty);
  // A file without sections has to answer null instead of reading a first or last section.
  TResultsFile none;
  EXPECT_EQ(none.FindMatchAt(0), nullptr);
  EXPECT_EQ(none.FindNextMatch(0), nullptr);
  EXPECT_EQ(none.FindPreviousMatch(0), nullptr);
}

}  // namespace
}  // namespace scandroft
