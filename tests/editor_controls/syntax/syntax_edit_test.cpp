/*
 * Checks how successive insertions and removals fold into one changed stretch, given as a start,
 * an end in the text as it now stands, and the net change in size. Apply replays a list of steps
 * on a text of a given size and returns the resulting edit. The table test compares its three
 * numbers, and the last test checks that clearing empties it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_edit.h"

namespace scandroft {
namespace {

// An edit step: insert count bytes at position, or remove them.
struct TStep {
  bool insert;
  std::int64_t position, count;
};

// Edits applied in turn to a text of `size` bytes.
TSyntaxEdit Apply(std::int64_t size, const std::vector<TStep>& steps) {
  TSyntaxEdit edit;
  for (const TStep& s : steps) {
    if (s.insert) {
      size += s.count;
      edit.Inserted(s.position, s.count);
    } else {
      // Deleted is given the size left after the removal, so size has to be lowered before the
      // call.
      size -= s.count;
      edit.Deleted(s.position, s.count, size);
    }
  }
  return edit;
}

TEST(SyntaxEditTest, OneStretchHoldsEveryChange) {
  struct Case {
    const char* name;
    std::vector<TStep> steps;
    std::int64_t pos, end, delta;
  } cases[] = {
      {"one insertion", {{true, 10, 5}}, 10, 15, 5},
      {"one removal", {{false, 10, 5}}, 10, 10, -5},
      {"typing on", {{true, 10, 1}, {true, 11, 1}, {true, 12, 1}}, 10, 13, 3},
      {"insertion before the stretch", {{true, 10, 10}, {true, 2, 5}}, 2, 25, 15},
      // The bytes from 18 to 20 of the stretch move behind the insertion.
      {"insertion inside the stretch", {{true, 10, 10}, {true, 18, 5}}, 10, 25, 15},
      {"insertion at its end", {{true, 10, 10}, {true, 20, 5}}, 10, 25, 15},
      {"insertion after it", {{true, 10, 10}, {true, 30, 5}}, 10, 35, 15},
      {"removal across its end", {{true, 10, 10}, {false, 15, 10}}, 10, 15, 0},
      {"removal before it", {{true, 10, 10}, {false, 2, 3}}, 2, 17, 7},
      {"removal across its start", {{true, 10, 10}, {false, 5, 10}}, 5, 10, 0},
      {"backspacing", {{false, 9, 1}, {false, 8, 1}, {false, 7, 1}}, 7, 7, -3},
      {"removal to the end caps the stretch", {{true, 95, 5}, {false, 90, 10}}, 90, 90, -5},
  };
  // In the fourth case the stretch 10 to 20 moves to 15 to 25 when 5 bytes go in at 2, and its
  // start drops to 2, giving 2, 25 and 10 + 5 = 15.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TSyntaxEdit edit = Apply(100, c.steps);
    EXPECT_TRUE(edit.Pending());
    EXPECT_EQ(edit.EditPos, c.pos);
    EXPECT_EQ(edit.EditEnd, c.end);
    EXPECT_EQ(edit.EditDelta, c.delta);
  }
}

TEST(SyntaxEditTest, ClearForgetsTheEdit) {
  TSyntaxEdit edit = Apply(100, {{true, 3, 4}});
  edit.Clear();
  EXPECT_FALSE(edit.Pending());
  EXPECT_EQ(edit.EditEnd, -1);
  EXPECT_EQ(edit.EditDelta, 0);
}

}  // namespace
}  // namespace scandroft
