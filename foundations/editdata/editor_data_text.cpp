// Text algorithms of the base editor data: case detection and line-break
// conversion, over the virtual reading and editing operations.
#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

// All four patterns start as candidate bits, and each cased letter strikes out those it
// contradicts. In "Hello world" the H removes cmLower, the e cmUpper, and the w, small at a word
// start, cmTitle, so cmSentence is left. Reading stops early once no candidate remains.
TCaseMode TVXEditorData::DetectCase(const TVXDataCursor& cursor, std::int64_t endPos) {
  enum : unsigned { kUpper = 1u << cmUpper, kLower = 1u << cmLower, kTitle = 1u << cmTitle,
                    kSentence = 1u << cmSentence };
  unsigned candidates = kUpper | kLower | kTitle | kSentence;
  bool atWordStart = true;
  bool firstLetterPending = true;
  TVXDataCursor c = cursor;
  while (candidates && c.Position < endPos) {
    const WideChar ch = ReadNext(c);
    switch (UnicodeCategories[ch]) {
      case ucLl:
        if (firstLetterPending) {
          candidates &= ~kSentence;
          firstLetterPending = false;
        }
        candidates &= ~kUpper;
        if (atWordStart) candidates &= ~kTitle;
        atWordStart = false;
        break;
      case ucLu:
        if (firstLetterPending) {
          firstLetterPending = false;
        } else {
          candidates &= ~kSentence;
        }
        candidates &= ~kLower;
        if (!atWordStart) candidates &= ~kTitle;
        atWordStart = false;
        break;
      // These count as word characters but leave firstLetterPending alone: in "3D" the D stands
      // inside a word and rules out cmTitle.
      case ucLt:
      case ucLm:
      case ucLo:
      case ucNd:
      case ucNl:
      case ucNo:
      case ucPc:
        atWordStart = false;
        break;
      default:
        // An apostrophe inside a word does not start a new one.
        if (ch != u'\'' && ch != u'\u2019') atWordStart = true;
        break;
    }
  }
  if (candidates == kUpper) return cmUpper;
  if (candidates == kLower) return cmLower;
  // "Hello" fits both title and sentence and is reported as cmSentence. Without a cased letter all
  // four bits remain, no test matches and the result is cmNone.
  if ((candidates & ~kTitle) == kSentence) return cmSentence;
  if (candidates == kTitle) return cmTitle;
  return cmNone;
}

void TVXEditorData::ConvertLineBreaks(int style) {
  if (style != lbsCRLF && style != lbsLF && style != lbsCR) return;
  TVXDataCursor c(0);
  LocateCursor(c);
  while (c.Position < Size) {
    const WideChar ch = ReadNext(c);
    if (style == lbsCRLF) {
      if (ch == u'\n') {
        Retreat(c, 1);
        InsertText(c, u"\r");
        Advance(c, 1);
      } else if (ch == u'\r') {
        if (c.Position >= Size) {
          InsertText(c, u"\n");
        } else if (ReadNext(c) != u'\n') {
          // The character after the CR may be a CR itself, so it is given back for the next pass
          // to read.
          Retreat(c, 1);
          InsertText(c, u"\n");
        }
      }
    } else if (style == lbsLF) {
      if (ch != u'\r') continue;
      const std::int64_t p = c.Position;  // after the CR
      if (c.Position >= Size) {
        Retreat(c, 1);
        Delete(c, p);
        InsertText(c, u"\n");
      } else if (ReadNext(c) == u'\n') {
        // With one-byte characters in "a\r\nb", p is 2 and the cursor 3. Two characters back is 1,
        // so deleting up to p removes just the CR, and the LF is read next and kept.
        Retreat(c, 2);
        Delete(c, p);
      } else {
        Retreat(c, 2);
        Delete(c, p);
        InsertText(c, u"\n");
      }
    } else {  // lbsCR
      // An LF seen here stands alone, because the branch below deletes the LF of a CR LF pair.
      if (ch == u'\n') {
        const std::int64_t p = c.Position;
        Retreat(c, 1);
        Delete(c, p);
        InsertText(c, u"\r");
      } else if (ch == u'\r' && c.Position < Size) {
        if (ReadNext(c) == u'\n') {
          const std::int64_t p = c.Position;
          Retreat(c, 1);
          Delete(c, p);
        } else {
          Retreat(c, 1);
        }
      }
    }
  }
}

}  // namespace scandroft
