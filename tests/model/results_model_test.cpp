// The results model in memory: ordering of sections, matches and steps,
// unique texts and their orders, dropping rare texts, file orders, offset
// correction and the links to the file-selection tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/offset_corrector.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/selection/fs_archive.h"
#include "model/selection/fs_drive.h"
#include "model/selection/fs_item.h"
#include "platform/strings.h"

namespace scandroft {
namespace {

WideString W(const std::string& s) { return Utf8ToWide(s); }

std::unique_ptr<TVXEditorData> Text(const std::string& s) {
  return TVXEditorDataBigBuffer::CreateFromString(s, dfUTF8);
}

// A file node at path, made in the selection's tree as the reader makes it.
TFSFile* FileAt(TScandroftFileSelection& selection, const std::string& path, TDateTime date = 0) {
  // The lookup returns a more general node type. The cast gives null when the path leads to
  // something other than a plain file, and the date is then skipped.
  auto* file = dynamic_cast<TFSFile*>(selection.Root()->FindOrCreateChild(path, false, true, false));
  if (file) file->SetFileDate(date);
  return file;
}

// Lists the section numbers in the order the file holds them, separated by single blanks, so one
// string comparison checks a whole ordering.
std::string Numbers(const TResultsFile& file) {
  std::string out;
  for (int i = 0; i < file.SectionCount(); ++i)
    out += (out.empty() ? "" : " ") + std::to_string(file.Sections(i)->Number());
  return out;
}

TEST(ResultsSections, StepsAreCreatedUpToTheOneNamedAndKeepTheirFirstLabel) {
  TResultsFile file;
  // Naming step 2 in a file without steps makes steps 0, 1 and 2, hence the count of 3. The two
  // below it stay empty and unlabelled until a section names them.
  TResultsSection* s = file.AddSection(nullptr, 1, 10, 20, 2, u"two");
  ASSERT_EQ(file.SectionStepCount(), 3);
  EXPECT_EQ(file.SectionSteps(0)->SectionCount(), 0);
  EXPECT_EQ(file.SectionSteps(1)->SectionCount(), 0);
  EXPECT_EQ(file.SectionSteps(1)->Label(), u"");
  EXPECT_EQ(file.SectionSteps(2)->Label(), u"two");
  EXPECT_EQ(file.SectionSteps(2)->Sections(0), s);
  // An empty step gets its label from the first section that names it; a
  // labelled one keeps its label.
  file.AddSection(nullptr, 2, 30, 40, 1, u"one");
  file.AddSection(nullptr, 3, 50, 60, 2, u"other");
  EXPECT_EQ(file.SectionSteps(1)->Label(), u"one");
  EXPECT_EQ(file.SectionSteps(2)->Label(), u"two");
  EXPECT_EQ(file.SectionSteps(2)->SectionCount(), 2);
  // Step 0 is a step like any other.
  file.AddSection(nullptr, 4, 70, 80, 0, u"zero");
  EXPECT_EQ(file.SectionSteps(0)->SectionCount(), 1);
  EXPECT_EQ(file.SectionSteps(0)->Label(), u"zero");
  EXPECT_TRUE(file.HasSections());
}

TEST(ResultsSections, EqualStartsKeepTheirOrderAndLaterStartsGoBetween) {
  TResultsFile file;
  // The starts arrive as 10, 50, 10, 30, 0. Sorted they are 0, 10, 10, 30, 50, which gives numbers
  // 5 1 3 4 2: section 3 goes behind section 1 because an equal start is placed after those
  // already there.
  file.AddSection(nullptr, 1, 10, 20, -1, u"");
  file.AddSection(nullptr, 2, 50, 60, -1, u"");
  file.AddSection(nullptr, 3, 10, 15, -1, u"");
  file.AddSection(nullptr, 4, 30, 40, -1, u"");
  file.AddSection(nullptr, 5, 0, 5, -1, u"");
  EXPECT_EQ(Numbers(file), "5 1 3 4 2");
  // InsertSection trusts the index and does not sort: start 99 lands before start 0. Mind the
  // argument order, which differs from AddSection: here start and stop come before the number, so
  // this is section 6 at 99-100.
  file.InsertSection(0, nullptr, 99, 100, 6, -1, u"");
  EXPECT_EQ(Numbers(file), "6 5 1 3 4 2") << "inserted where asked";

  // After the insertion index 2 is section number 1, covering 10-20. Its matches arrive out of
  // order and are sorted by start; the two that start at 14 stay in the order they were added.
  TResultsSection* s = file.Sections(2);
  s->AddMatch(-1, u"", 10, 12, 0, 2);
  s->AddMatch(-1, u"", 16, 18, 6, 8);
  s->AddMatch(-1, u"", 14, 15, 4, 5);
  s->AddMatch(-1, u"", 14, 16, 4, 6);
  std::string starts;
  for (int i = 0; i < s->MatchCount(); ++i)
    starts += std::to_string(s->Matches(i)->FileStart()) + "-" +
              std::to_string(s->Matches(i)->FileStop()) + " ";
  EXPECT_EQ(starts, "10-12 14-15 14-16 16-18 ");
  EXPECT_EQ(file.MatchCount(), 4);
}

TEST(ResultsSections, MatchTextComesFromSectionDataOrFromItsStep) {
  TResultsFile file;
  TResultsSection* withData = file.AddSection(Text("hello world"), 1, 100, 111, -1, u"");
  // The last two arguments, offsets within the section, choose the text: 6 to 11 of "hello world"
  // is "world". The file offsets before them are the same range moved by the section's start of
  // 100.
  EXPECT_EQ(withData->AddMatch(-1, u"", 106, 111, 6, 11)->Text(), u"world");
  EXPECT_EQ(withData->AddMatch(-1, u"", 103, 103, 3, 3)->Text(), u"") << "empty range";

  TResultsSection* stepped = file.AddSection(nullptr, 2, 200, 210, -1, u"");
  stepped->AddStep(Text("first"), 0, u"a");
  // Step 2 is added while only step 0 exists, so step 1 is made to fill the gap and has no data of
  // its own.
  stepped->AddStep(Text("second"), 2, u"c");
  ASSERT_EQ(stepped->StepCount(), 3);
  EXPECT_EQ(stepped->Steps(1)->Data(), nullptr);
  // The text comes from the step the match names: offsets 1 to 4 of "second" are "eco". The label
  // passed along is dropped because step 2 already has "c".
  EXPECT_EQ(stepped->AddMatch(2, u"ignored", 201, 204, 1, 4)->Text(), u"eco");
  EXPECT_EQ(stepped->AddMatch(0, u"", 200, 202, 0, 2)->Text(), u"fi");
  EXPECT_EQ(stepped->Steps(2)->Label(), u"c");
  EXPECT_EQ(stepped->Steps(2)->MatchCount(), 1);
  EXPECT_EQ(stepped->Steps(0)->MatchCount(), 1);
  // A step that does not exist yet is created with the match's label.
  TResultsMatch* m = stepped->AddMatch(4, u"e", 205, 205, 5, 5);
  EXPECT_EQ(stepped->Steps(4)->Label(), u"e");
  EXPECT_EQ(stepped->Steps(4)->Matches(0), m);

  // A later pass searched the text an earlier one made: its step's text
  // holds its matches, though the section keeps its own.
  TResultsSection* both = file.AddSection(Text("ab"), 3, 300, 302, -1, u"");
  both->AddStep(Text("bbb"), 1, u"b");
  // Offsets 1 to 3 fit the step's "bbb" but reach past the section's "ab", so "bb" can come from
  // the step alone.
  EXPECT_EQ(both->AddMatch(1, u"", 300, 301, 1, 3)->Text(), u"bb");
  // Step 0 was made as a filler when step 1 was added and holds no text. The match then falls back
  // on the section's data, and 0 to 1 of "ab" is "a".
  EXPECT_EQ(both->AddMatch(0, u"", 300, 301, 0, 1)->Text(), u"a") << "a step without text";
}

// A line kept as bytes reads as a section over a data object of the same
// bytes: match texts, the whole text and the data made on demand, in
// formats of one, two and four bytes, over bytes that decode cleanly or not.
TEST(ResultsSections, AKeptLineReadsAsTheDataItWasCutFrom) {
  const TVXDataFormat formats[] = {dfUTF8, dfWin1252, dfEBCDIC037, dfUTF16LE, dfUTF16BE, dfUTF32LE, dfBytes};
  // Bytes are drawn one at a time, so sequences come out whole or broken by chance. A zero byte is
  // among them: the length has to come from the string's size, not from a terminator.
  const char alphabet[] = {'a', 'Z', ' ', '\t', '\r', '\n', '\0', '\x80', '\xC3', '\xA9', '\xE2', '\x82',
                           '\xAC', '\xF0', '\x9F', '\x98', '\x80', '\xD8', '\x3D', '\xDE', '\xFF'};
  // The fixed seed repeats the same lines on each run, so a failure named by format and round can
  // be reproduced.
  std::mt19937 random(11);
  for (const TVXDataFormat format : formats) {
    for (int round = 0; round < 30; ++round) {
      std::string bytes;
      // Lengths run from 0 to 39 and are not rounded to the unit size of the format, so empty
      // lines and lines that end inside a unit are covered.
      const int length = int(random() % 40);
      for (int i = 0; i < length; ++i) bytes += alphabet[random() % sizeof alphabet];
      SCOPED_TRACE(::testing::Message() << "format " << int(format) << " round " << round);
      TResultsFile file;
      // Both sections hold the same bytes but start at 1000 and 2000. Equal texts below therefore
      // show that the file offsets play no part in cutting the text.
      TResultsSection* kept = file.AddLineSection(bytes, format, 7, 1000, 1000 + length);
      TResultsSection* whole = file.AddSection(TVXEditorDataBigBuffer::CreateFromString(bytes, format), 7, 2000,
                                               2000 + length, -1, u"");
      for (int m = 0; m < 5; ++m) {
        // The modulus is length + 1, so an offset may equal the length, the end of the line, and
        // an empty line does not divide by zero. The swap keeps the start at or before the stop;
        // equal offsets make an empty range.
        std::int64_t a = random() % (length + 1), b = random() % (length + 1);
        if (a > b) std::swap(a, b);
        EXPECT_EQ(kept->AddMatch(-1, u"", 1000 + a, 1000 + b, a, b)->Text(),
                  whole->AddMatch(-1, u"", 2000 + a, 2000 + b, a, b)->Text());
      }
      WideString expected, text;
      whole->Data()->GetAllText(expected);
      // The order of the calls matters here. ReadableData is asked first, while the line has no
      // data object, and gives a passing one. Data() then makes the object the section keeps, and
      // from there on ReadableData returns that one.
      std::unique_ptr<TVXEditorData> scratch;
      TVXEditorData* passing = kept->ReadableData(scratch);
      ASSERT_NE(passing, nullptr);
      passing->GetAllText(text);
      EXPECT_EQ(text, expected);
      ASSERT_NE(kept->Data(), nullptr);
      // Comparing addresses means something only while the passing object is still alive, so
      // scratch must not be reset before this line; a new object could otherwise get the old
      // address.
      EXPECT_NE(kept->Data(), passing) << "a passing object is not kept";
      EXPECT_EQ(kept->Data()->Format, format);
      kept->Data()->GetAllText(text);
      EXPECT_EQ(text, expected);
      EXPECT_EQ(kept->ReadableData(scratch), kept->Data()) << "once made, the data object serves";
    }
  }
  TResultsFile file;
  std::unique_ptr<TVXEditorData> scratch;
  // With neither data nor kept bytes there is nothing to read, and the result is null instead of
  // an empty object.
  EXPECT_EQ(file.AddSection(nullptr, 1, 0, 0, -1, u"")->ReadableData(scratch), nullptr);
}

TEST(ResultsSections, DeleteSectionTakesItsMatchesOutOfCountsStepsAndUniqueTexts) {
  TScandroftResults results;
  TResultsFile* file = results.AddFile(nullptr);
  // Both sections name step 0, so the step lists two of them until the deletion. The matches are
  // "x" and "y" in this section and "x" in the next, giving counts of 2 and 1.
  TResultsSection* a = file->AddSection(Text("x y"), 1, 0, 3, 0, u"");
  TResultsSection* b = file->AddSection(Text("x"), 2, 4, 5, 0, u"");
  a->AddMatch(-1, u"", 0, 1, 0, 1);
  a->AddMatch(-1, u"", 2, 3, 2, 3);
  b->AddMatch(-1, u"", 4, 5, 0, 1);
  // The first argument asks for case-sensitive comparison, the second for grouping by replacement
  // text instead of matched text. The unique texts come out sorted, so index 0 is "x" and index 1
  // is "y".
  results.GroupUniqueMatches(true, false);
  ASSERT_EQ(results.UniqueMatchCount(), 2);
  file->DeleteSection(a);
  EXPECT_EQ(file->MatchCount(), 1);
  EXPECT_EQ(file->SectionCount(), 1);
  EXPECT_EQ(file->SectionSteps(0)->SectionCount(), 1);
  EXPECT_EQ(file->UniqueMatches(0)->Count(), 1) << "x";
  EXPECT_EQ(file->UniqueMatches(0)->MatchCount(), 1);
  EXPECT_EQ(results.UniqueMatches(0)->Count(), 1);
  EXPECT_EQ(results.UniqueMatches(0)->MatchCount(), 1);
  // A text that loses its last match stays in the global list with a count of 0. Indexes into the
  // list therefore hold across a deletion, but a reader has to expect empty entries.
  EXPECT_EQ(results.UniqueMatches(1)->Count(), 0) << "y";
}

// Sections, matches and kept lines live in blocks of their file: lines of
// every length (some longer than a block), slots freed by a deleted section
// and taken again, and a file emptied and filled anew keep every text whole.
TEST(ResultsSections, KeptLinesAndMatchesStayWholeThroughDeletesClearsAndRefills) {
  TResultsFile file;
  // Mirrors the file's section list in the same order, with each section's pointer and the bytes
  // it should hold. Changes to the file have to be repeated here, or check() compares the wrong
  // pairs.
  std::vector<std::pair<TResultsSection*, std::string>> kept;
  std::mt19937 random(5);
  auto add = [&](int count) {
    for (int i = 0; i < count; ++i) {
      // About one line in seven has 3000 to 22999 bytes, the others 0 to 119.
      const std::size_t length = random() % 7 == 0 ? 3000 + random() % 20000 : random() % 120;
      std::string line(length, ' ');
      for (char& c : line) c = static_cast<char>('a' + random() % 26);
      // Each line starts one past the stop of the last one kept, so its start is the highest so
      // far and it is appended. That keeps file and mirror in the same order, also when lines are
      // added after deletes.
      const std::int64_t start = kept.empty() ? 0 : kept.back().first->FileStop() + 1;
      const std::string expected = line;
      TResultsSection* s = file.AddLineSection(line, dfUTF8, 0, start, start + std::int64_t(length));
      // The caller's bytes are its own again at once.
      std::fill(line.begin(), line.end(), '#');
      // The matches are two bytes long and at most three to a line: a line of 100 bytes steps by
      // 34 and gets them at 0, 34 and 68. Lines of 0 or 1 byte get none.
      for (std::int64_t at = 0; at + 2 <= std::int64_t(length); at += 1 + std::int64_t(length) / 3)
        s->AddMatch(-1, u"", start + at, start + at + 2, at, at + 2);
      kept.emplace_back(s, expected);
    }
  };
  // The section count is compared first because the loop uses the file's indexes on the mirror. A
  // failed ASSERT leaves this lambda only; the test itself goes on to its next step.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(file.SectionCount(), static_cast<int>(kept.size()));
    int matches = 0;
    for (int i = 0; i < file.SectionCount(); ++i) {
      const auto& [section, bytes] = kept[static_cast<std::size_t>(i)];
      ASSERT_EQ(file.Sections(i), section);
      ASSERT_EQ(section->LineBytes(), bytes);
      for (int m = 0; m < section->MatchCount(); ++m) {
        const TResultsMatch* match = section->Matches(m);
        EXPECT_EQ(match->Section(), section);
        EXPECT_EQ(WideToUtf8(match->Text()),
                  bytes.substr(std::size_t(match->SectionStart()), std::size_t(match->SectionStop() - match->SectionStart())));
      }
      matches += section->MatchCount();
    }
    EXPECT_EQ(file.MatchCount(), matches);
  };
  add(400);
  check("filled");
  for (std::size_t i = kept.size(); i-- > 0;)
    if (i % 3 == 1) {
      // The section is deleted before its entry is erased, since the entry holds the pointer.
      file.DeleteSection(kept[i].first);
      kept.erase(kept.begin() + std::ptrdiff_t(i));
    }
  check("after deletes");
  add(150);
  check("refilled after deletes");
  file.ClearLists();
  // Clearing the file's lists ends the sections, so the pointers kept here must not be used again.
  // With the mirror empty, the next add() starts at offset 0.
  kept.clear();
  EXPECT_EQ(file.SectionCount(), 0);
  EXPECT_EQ(file.MatchCount(), 0);
  add(200);
  check("refilled after a clear");
}

// Adds matches whose texts are the given words, one section per file.
void AddWords(TResultsFile& file, const std::vector<std::string>& words) {
  std::string data;
  for (const auto& w : words) data += w + " ";
  TResultsSection* s = file.AddSection(Text(data), 1, 0, static_cast<std::int64_t>(data.size()),
                                       -1, u"");
  // Positions count bytes, not characters, and the 1 skips the blank after each word. For "b" and
  // "a" the data is "b a " and the matches are 0-1 and 2-3.
  std::int64_t pos = 0;
  for (const auto& w : words) {
    const auto len = static_cast<std::int64_t>(w.size());
    s->AddMatch(-1, u"", pos, pos + len, pos, pos + len);
    pos += len + 1;
  }
}

// Joins the texts with commas in the order at() yields them. Passing the accessor in lets one
// helper read a file's list or the global one, by text or by count; the global entries convert to
// the type returned here.
std::string Texts(int count, const std::function<TResultsUniqueMatch*(int)>& at) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + WideToUtf8(at(i)->Text());
  return out;
}

TEST(ResultsUnique, EqualCountsOrderByTextOverAllFilesAndAgainstItInOne) {
  TScandroftResults results;
  TResultsFile* file = results.AddFile(nullptr);
  AddWords(*file, {"b", "a", "c", "b", "c", "b", "c"});
  results.GroupUniqueMatches(true, false);
  EXPECT_EQ(Texts(file->UniqueMatchCount(), [&](int i) { return file->UniqueMatches(i); }),
            "a,b,c");
  // "a" occurs once, "b" and "c" three times each. Within one file the tie is broken against the
  // text order, so "c" precedes "b"; the global list below breaks the same tie the other way.
  EXPECT_EQ(Texts(file->UniqueMatchCount(), [&](int i) { return file->UniqueMatchesByCount(i); }),
            "a,c,b");
  EXPECT_EQ(Texts(results.UniqueMatchCount(), [&](int i) { return results.UniqueMatchesByCount(i); }),
            "a,b,c");
  EXPECT_EQ(results.UniqueMatches(1)->Count(), 3);
  EXPECT_EQ(results.UniqueMatches(1)->FileCount(), 1);
  EXPECT_EQ(results.UniqueMatches(1)->MatchCount(), 3) << "the file's matches join";
}

TEST(ResultsUnique, AGlobalTextListsItsFilesByCountAndByDate) {
  TScandroftFileSelection selection;
  TScandroftResults results;
  // Each pair is the number of matches and the file date. f1 and f3 tie on count 1, f0 and f2 on
  // count 2, and f0 and f3 on date 100, so both orders have ties to settle.
  const std::vector<std::pair<int, double>> files = {{2, 100}, {1, 300}, {2, 200}, {1, 100}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    TResultsFile* file =
        results.AddFile(FileAt(selection, "g/f" + std::to_string(i), files[i].second));
    AddWords(*file, std::vector<std::string>(static_cast<std::size_t>(files[i].first), "w"));
  }
  results.GroupUniqueMatches(true, false);
  TResultsUniqueGlobalMatch* w = results.UniqueMatches(0);
  ASSERT_EQ(w->FileCount(), 4);
  EXPECT_EQ(w->Count(), 6);
  std::string byCount, byDate;
  for (int i = 0; i < w->FileMatchCount(); ++i) {
    // The names read "/g/f0" and so on; dropping three characters leaves the part that tells the
    // files apart.
    byCount += w->FileMatchesByCount(i)->File()->FileName().substr(3) + " ";
    byDate += w->FileMatchesByDate(i)->File()->FileName().substr(3) + " ";
  }
  EXPECT_EQ(byCount, "f1 f3 f0 f2 ") << "ascending, equal counts in the order added";
  EXPECT_EQ(byDate, "f1 f2 f0 f3 ") << "newest first, equal dates in the order added";
  // A file's text that leaves takes its count and matches along.
  results.Files(1)->ClearLists();
  EXPECT_EQ(w->FileCount(), 3);
  EXPECT_EQ(w->Count(), 5);
  EXPECT_EQ(w->MatchCount(), 5);
  EXPECT_EQ(w->FileMatchesByCount(0)->File(), results.Files(3));
}

TEST(ResultsUnique, CountsAbove128AreOrderedAmongThemselvesToo) {
  TScandroftResults results;
  // The counts lie on both sides of 128 and include the neighbours 128 and 129. "b" and "d" tie at
  // 300 and fall back on text order, although "d" was added first.
  for (const auto& [text, count] : std::vector<std::pair<std::string, int>>{
           {"d", 300}, {"a", 129}, {"c", 128}, {"b", 300}, {"e", 2}, {"f", 1000}})
    for (int i = 0; i < count; ++i) results.AddUniqueMatch(W(text), true);
  // These texts were added straight to the results, with no file behind them. Grouping keeps them
  // along with their counts.
  results.GroupUniqueMatches(true, false);
  EXPECT_EQ(Texts(results.UniqueMatchCount(), [&](int i) { return results.UniqueMatchesByCount(i); }),
            "e,c,a,b,d,f");
}

TEST(ResultsUnique, IgnoringCaseTheFirstSpellingNamesTheText) {
  TScandroftResults results;
  TResultsFile* file = results.AddFile(nullptr);
  // Three spellings of one word and two of another collapse to two texts. The second pair differs
  // in a letter outside ASCII, so ignoring case has to cover those as well.
  AddWords(*file, {"Word", "WORD", "word", "Ärger", "ärger"});
  results.GroupUniqueMatches(false, false);
  EXPECT_EQ(Texts(results.UniqueMatchCount(), [&](int i) { return results.UniqueMatches(i); }),
            "Word,Ärger");
  EXPECT_EQ(results.UniqueMatches(0)->Count(), 3);
}

TEST(ResultsUnique, GroupingByReplacementUsesTheReplacementTexts) {
  TScandroftResults results;
  TResultsFile* file = results.AddFile(nullptr);
  AddWords(*file, {"a", "b", "c"});
  TResultsSection* s = file->Sections(0);
  // Targets are set before grouping because their texts are what gets grouped. Two of the three
  // matches are replaced by "X", so it counts 2 although the matched words differ.
  s->Matches(0)->SetTarget(0, u"X", 0, 1);
  s->Matches(1)->SetTarget(0, u"Y", 2, 3);
  s->Matches(2)->SetTarget(0, u"X", 4, 5);
  results.GroupUniqueMatches(true, true);
  EXPECT_EQ(Texts(results.UniqueMatchCount(), [&](int i) { return results.UniqueMatches(i); }),
            "X,Y");
  EXPECT_EQ(results.UniqueMatches(0)->Count(), 2);
}

// Many texts in random order come out sorted and counted as one at a time
// binary-search insertion would have them.
TEST(ResultsUnique, ManyTextsAgreeWithASortedReference) {
  for (bool caseSensitive : {true, false}) {
    std::mt19937 random(caseSensitive ? 7 : 8);
    TScandroftResults results;
    std::vector<WideString> all;
    for (int i = 0; i < 5000; ++i) {
      WideString t;
      const int length = static_cast<int>(random() % 4);
      // Indexes 0 to 6 cover the seven characters and never the terminator. With lengths of 0 to 3
      // there are at most 1 + 7 + 49 + 343 = 400 different texts, so 5000 draws must repeat many;
      // the empty text is one of them.
      for (int j = 0; j < length; ++j) t += static_cast<WideChar>(u"aAbBé\u00C9z"[random() % 7]);
      all.push_back(t);
      results.AddUniqueMatch(t, caseSensitive);
      // Reading the count at 0, 1000, 2000, 3000 and 4000 mixes reads with additions. A read must
      // leave the list fit to take more texts without losing or doubling entries.
      if (i % 1000 == 0) results.UniqueMatchCount();  // reads in between
    }
    std::vector<std::pair<WideString, int>> reference;
    for (const WideString& t : all) {
      // The reference uses the same comparison as the results, so the two can differ only in how
      // they insert and count. An equal text raises the count and leaves the stored spelling
      // alone, which makes the first spelling the expected one when case is ignored.
      auto it = std::lower_bound(reference.begin(), reference.end(), t,
                                 [&](const auto& entry, const WideString& key) {
                                   return CompareUniqueTexts(entry.first, key, caseSensitive) < 0;
                                 });
      if (it != reference.end() && CompareUniqueTexts(it->first, t, caseSensitive) == 0)
        ++it->second;
      else
        reference.insert(it, {t, 1});
    }
    // A fatal check, since the loop below indexes the reference by the results' count.
    ASSERT_EQ(results.UniqueMatchCount(), static_cast<int>(reference.size()));
    for (int i = 0; i < results.UniqueMatchCount(); ++i) {
      EXPECT_EQ(results.UniqueMatches(i)->Text(), reference[i].first) << i;
      EXPECT_EQ(results.UniqueMatches(i)->Count(), reference[i].second) << i;
    }
  }
}

TEST(ResultsUnique, DropRareRemovesTheTextsBelowTheMinimum) {
  TScandroftResults results;
  TResultsFile* file = results.AddFile(nullptr);
  AddWords(*file, {"x", "y", "z", "z", "z", "z", "z"});
  // CountFile brings the file's seven matches into the results' total. Without it there would be
  // no total of 7 for the drop to reduce to 5.
  results.CountFile(file);
  results.GroupUniqueMatches(true, false);
  ASSERT_EQ(results.MatchCount(), 7);
  // "x" and "y" occur once each, below the minimum of 2, and go; "z" with 5 stays. The deleted
  // counters record two matches and two texts.
  results.DropRareUniqueMatches(2);
  EXPECT_EQ(results.UniqueMatchCount(), 1);
  EXPECT_EQ(results.UniqueMatches(0)->Text(), u"z");
  EXPECT_EQ(results.MatchCount(), 5);
  EXPECT_EQ(results.DeletedMatchCount(), 2);
  EXPECT_EQ(results.DeletedUniqueMatchCount(), 2);
  // The file's own entry for "x" outlives the global one, so its link has to be cleared when the
  // global text is freed.
  EXPECT_EQ(file->UniqueMatches(0)->GlobalMatch(), nullptr) << "no pointer to a freed text";
  EXPECT_EQ(results.UniqueMatchesByCount(0)->Text(), u"z");

  // The same over one file's texts.
  TScandroftResults other;
  TResultsFile* f = other.AddFile(nullptr);
  AddWords(*f, {"x", "y", "z", "z", "z", "z", "z"});
  other.GroupUniqueMatches(true, false);
  f->DropRareUniqueMatches(2);
  EXPECT_EQ(f->UniqueMatchCount(), 1);
  EXPECT_EQ(f->MatchCount(), 5);
  EXPECT_EQ(f->DeletedMatchCount(), 2);
  EXPECT_EQ(other.DeletedUniqueMatchCount(), 2);
  // The match on "x" is still in its section after the drop, but it no longer belongs to a unique
  // text. Code that walks the matches has to allow for null here.
  EXPECT_EQ(f->Sections(0)->Matches(0)->UniqueMatch(), nullptr);
  EXPECT_EQ(other.UniqueMatches(0)->FileCount(), 0) << "x left its global text";
}

TEST(ResultsUnique, MergingMovesCountsIntoTheGlobalList) {
  TScandroftResults results;
  TResultsFile* a = results.AddFile(nullptr);
  TResultsFile* b = results.AddFile(nullptr);
  for (const char* t : {"k", "m", "k"}) a->AddUniqueMatch(W(t), true);
  for (const char* t : {"m", "l"}) b->AddUniqueMatch(W(t), true);
  // Merging empties the file's list and adds its counts to the global one. "k" brings 2 from the
  // first file, "m" brings 1 from each file, and "l" brings 1, so k, l, m end with 2, 1 and 2.
  a->MergeUniqueMatches(true);
  b->MergeUniqueMatches(true);
  EXPECT_EQ(a->UniqueMatchCount(), 0);
  EXPECT_EQ(Texts(results.UniqueMatchCount(), [&](int i) { return results.UniqueMatches(i); }),
            "k,l,m");
  EXPECT_EQ(results.UniqueMatches(0)->Count(), 2);
  EXPECT_EQ(results.UniqueMatches(2)->Count(), 2);
}

TEST(ResultsFiles, SortedByCountAscendingAndByDateNewestFirstTiesInProcessingOrder) {
  TScandroftFileSelection selection;
  TScandroftResults results;
  // Each pair is a match count and a date. Files 1 and 3 agree in both, files 0 and 2 in the count
  // alone, and file 4 has no matches yet still takes its place in both orders.
  const std::vector<std::pair<int, double>> spec = {{3, 10}, {1, 30}, {3, 20}, {1, 30}, {0, 5}};
  for (std::size_t i = 0; i < spec.size(); ++i) {
    TFSFile* node = FileAt(selection, "d/f" + std::to_string(i) + ".txt", spec[i].second);
    TResultsFile* file = results.AddFile(node);
    file->AddMatchCount(spec[i].first);
  }
  TFSArchive* pack = dynamic_cast<TFSArchive*>(
      selection.Root()->FindOrCreateChild("d/p.zip", false, true, false));
  ASSERT_NE(pack, nullptr);
  pack->SetArchiveDate(25);
  // The archive's own record is sorted among the files: its 2 matches put it between those with 1
  // and 3, and its date of 25 between 30 and 20.
  results.AddArchiveFile(pack)->AddMatchCount(2);
  results.SortFilesByCount();
  results.SortFilesByDate();
  std::string byCount, byDate;
  for (int i = 0; i < results.FileCount(); ++i) {
    byCount += results.FilesByCount(i)->FileName().substr(3) + " ";
    byDate += results.FilesByDate(i)->FileName().substr(3) + " ";
  }
  EXPECT_EQ(byCount, "f4.txt f1.txt f3.txt p.zip f0.txt f2.txt ");
  EXPECT_EQ(byDate, "f1.txt f3.txt p.zip f2.txt f0.txt f4.txt ");
}

TEST(ResultsOffsets, TargetsAreCorrectedFromTheirOwnCorrectorIndex) {
  TScandroftResults results;
  // The mode has to be set before the targets are, as a target set while executing counts as
  // replaced.
  results.SetMode(emExecute);
  TResultsFile* file = results.AddFile(nullptr);
  TResultsSection* s = file->AddSection(Text("abcdef"), 1, 0, 6, -1, u"");
  TResultsMatch* early = s->AddMatch(-1, u"", 0, 1, 0, 1);
  TResultsMatch* late = s->AddMatch(-1, u"", 4, 5, 4, 5);
  TOffsetCorrector corrector;
  corrector.Add(0, 3);  // before the early match's target was set
  // The first argument is the index of the first corrector record that may apply to this target.
  // From index 0 both records are looked at: 3 is added for the one at 0, giving 13, which lies
  // before the one at 20.
  early->SetTarget(0, u"x", 10, 11);
  // Index 1 leaves out the record that was there already. Only the shift of 2 at offset 20 counts,
  // so 40 becomes 42 and not 45.
  late->SetTarget(1, u"y", 40, 41);
  // A section's start and stop are corrected separately: 5 lies before offset 20 and stays, while
  // 50 lies after it and becomes 52. The section grows with the text inserted in it.
  s->SetOffsets(1, 5, 50);
  EXPECT_TRUE(early->TargetReplaced()) << "not a preview";
  corrector.Add(20, 2);
  file->CorrectTargetOffsets(corrector);
  EXPECT_EQ(early->TargetStart(), 13) << "both records apply";
  EXPECT_EQ(late->TargetStart(), 42) << "only the record after its index";
  EXPECT_EQ(s->TargetStart(), 5);
  EXPECT_EQ(s->TargetStop(), 52);
  file->ResetTargets();
  EXPECT_EQ(late->TargetStop(), 0);
  EXPECT_FALSE(late->TargetReplaced());
}

TEST(ResultsLinks, ANodeThatIsSourceAndTargetLeavesNoPointerBehind) {
  // Tree and results point at each other and may be destroyed in either order. Whichever goes
  // first has to clear the other's pointers, or the second destructor would follow one into freed
  // memory.
  for (bool treeFirst : {true, false}) {
    SCOPED_TRACE(treeFirst ? "tree freed first" : "results freed first");
    auto selection = std::make_unique<TScandroftFileSelection>();
    auto results = std::make_unique<TScandroftResults>();
    TScandroftAction action;
    action.ActionType = atReplace;
    results->SetAction(action);
    TFSFile* node = FileAt(*selection, "w/same.txt");
    TFSFile* backup = FileAt(*selection, "w/same.txt.bak");
    TResultsFile* file = results->AddFile(node);
    // The same node is linked a second time, now as the target. Its results role remains that of
    // the source, while its syntax role changes to the replacement.
    file->SetTargetFile(node);
    file->SetBackupFile(backup);
    EXPECT_TRUE(file->TargetIsSource());
    EXPECT_EQ(node->ResultsFile(), file);
    EXPECT_EQ(node->ResultsRole(), frSource) << "already linked: keeps its role";
    EXPECT_EQ(node->SyntaxRole(), smrReplacement);
    EXPECT_EQ(backup->ResultsRole(), frBackup);
    if (treeFirst) {
      selection.reset();
      EXPECT_EQ(file->SourceFile(), nullptr);
      EXPECT_EQ(file->TargetNode(), nullptr);
      EXPECT_EQ(file->BackupNode(), nullptr);
      results.reset();
    } else {
      results.reset();
      EXPECT_EQ(node->ResultsFile(), nullptr);
      EXPECT_EQ(backup->ResultsFile(), nullptr);
      selection.reset();
    }
  }
}

TEST(ResultsLinks, ANodeMovedToAnotherRecordIsForgottenByTheFirst) {
  TScandroftFileSelection selection;
  TScandroftResults first, second;
  TFSFile* node = FileAt(selection, "n/a.txt");
  TResultsFile* a = first.AddFile(node);
  // The first record now holds the node in two places. Adding the node to the second results
  // object has to clear both, not just the source link.
  a->SetTargetFile(node);
  TResultsFile* b = second.AddFile(node);
  EXPECT_EQ(a->SourceFile(), nullptr);
  EXPECT_EQ(a->TargetNode(), nullptr);
  EXPECT_EQ(b->SourceFile(), node);
  EXPECT_EQ(node->ResultsFile(), b);
}

TEST(ResultsLinks, CountFileMarksTheNodeAndTheTotals) {
  TScandroftFileSelection selection;
  TScandroftResults results;
  TFSFile* node = FileAt(selection, "c/a.txt");
  TResultsFile* file = results.AddFile(node);
  // The path was given without a leading slash, and the file name comes back with one.
  EXPECT_EQ(file->FileName(), "/c/a.txt");
  EXPECT_EQ(node->SyntaxRole(), smrMatch);
  file->AddMatchCount(4);
  // AddMatchCount changes the file's own count; CountFile then marks file and node as matched and
  // carries the 4 into the totals. It therefore comes after the file's matches are counted.
  results.CountFile(file);
  EXPECT_TRUE(file->Matched());
  EXPECT_TRUE(node->HasResults());
  EXPECT_EQ(results.MatchedFileCount(), 1);
  EXPECT_EQ(results.MatchCount(), 4);
  TFSFile* collected = FileAt(selection, "c/all.txt");
  TScandroftAction action;
  action.ActionType = atCollect;
  results.SetAction(action);
  // This target belongs to the results as a whole and not to one file's record. The collect action
  // is set first, and the node then gets the syntax role for collected output.
  results.SetTargetFile(collected);
  EXPECT_EQ(collected->ResultsRole(), frTarget);
  EXPECT_EQ(collected->SyntaxRole(), smrCollectOverall);
  EXPECT_EQ(results.TargetFileName(), "/c/all.txt");
}

TEST(ResultsErrors, FileErrorsAndSkippedBinaryFilesCount) {
  TScandroftResults results;
  EXPECT_FALSE(results.HasErrors());
  results.AddFile(nullptr)->SetSkippedBinary(true);
  EXPECT_TRUE(results.HasErrors()) << "shown by default";
  TScandroftResults other;
  other.AddFile(nullptr)->SetError(etFileOpen, "cannot open");
  EXPECT_TRUE(other.HasErrors());
}

}  // namespace
}  // namespace scandroft

namespace scandroft {
namespace {

// Without records of files that show nothing, a file's record goes as it
// ends only when nothing in it would be listed; the total still counts it.
TEST(ResultsRelease, OnlyTheLastRecordWithNothingToShowGoes) {
  struct TCase {
    const char* Name;
    std::function<void(TScandroftResults&, TResultsFile&)> Give;
    bool Released;
  };
  // Each case but the first gives the record a single reason to stay. "counted matches" has a
  // count without CountFile, and "matched" calls CountFile without any matches, so either mark
  // alone must hold the record.
  const TCase cases[] = {
      {"nothing", [](TScandroftResults&, TResultsFile&) {}, true},
      {"an error", [](TScandroftResults&, TResultsFile& f) { f.SetError(etFileOpen, "denied"); }, false},
      {"a notice", [](TScandroftResults&, TResultsFile& f) { f.AddNotice("page 2 unreadable"); }, false},
      {"skipped as binary", [](TScandroftResults&, TResultsFile& f) { f.SetSkippedBinary(true); }, false},
      {"counted matches", [](TScandroftResults&, TResultsFile& f) { f.AddMatchCount(2); }, false},
      {"matched", [](TScandroftResults& r, TResultsFile& f) { r.CountFile(&f); }, false},
      {"a unique text", [](TScandroftResults&, TResultsFile& f) { f.AddUniqueMatch(W("x"), true); }, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScandroftFileSelection selection;
    TFSFile* node = FileAt(selection, "/data/a.txt");
    TScandroftResults results;
    results.SetKeepFilesWithoutResults(false);
    TResultsFile* file = results.AddFile(node);
    c.Give(results, *file);
    // After a true result the record is gone and file must not be followed any more. The checks
    // below ask the results and the node instead; the node's link has to be null by then.
    EXPECT_EQ(results.ReleaseIfEmpty(file), c.Released);
    EXPECT_EQ(results.FileCount(), c.Released ? 0 : 1);
    // FileCount tells how many records are held, FileTotal how many files were added. Releasing a
    // record lowers the first and leaves the second at 1.
    EXPECT_EQ(results.FileTotal(), 1);
    EXPECT_EQ(node->ResultsFile(), c.Released ? nullptr : file);
  }
  // Kept when asked, or when another record came after it.
  TScandroftResults keeping;
  TResultsFile* kept = keeping.AddFile(nullptr);
  // The setting is left untouched here, which shows that keeping empty records is the default.
  EXPECT_FALSE(keeping.ReleaseIfEmpty(kept));
  TScandroftResults later;
  later.SetKeepFilesWithoutResults(false);
  TResultsFile* first = later.AddFile(nullptr);
  later.AddFile(nullptr);
  // The first record is just as empty, but it is no longer the last one, so it stays even with the
  // setting off.
  EXPECT_FALSE(later.ReleaseIfEmpty(first));
  EXPECT_EQ(later.FileTotal(), 2);
}

}  // namespace
}  // namespace scandroft
