/*
 * A pull parser for XML: callers step through elements, attributes and text, whose characters come
 * from the source in FData. NextElement answers true for a start tag and false for an end tag;
 * NextAttribute then walks the attributes and, when the tag closes, settles whether content
 * follows. InStartTag and HasContent carry that state from call to call. Prefix, Name and Value
 * are overwritten by later steps, so callers copy what they still need. FDepth counts the open
 * elements against kXMLMaxDepth, and errors leave as exceptions.
 */
#include "foundations/xml_reader/xml_reader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/xml_reader/xml_declaration.h"
#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_source.h"
#include "foundations/xml_reader/xml_text.h"
#include "foundations/xml_writer/xml_stand_ins.h"

namespace scandroft {

namespace {

bool IsWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsNameStart(char16_t c) { return IsLetter(c) || c == u'_'; }
bool IsNameChar(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'_' || c == u'-' || c == u'.'; }
// Gives -1 for anything but a hexadecimal digit, which callers test to find the end of the digits.
int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

TVXXMLReader::TVXXMLReader(TStream& stream) : FData(std::make_unique<xmlsource::XmlSource>(stream)) {
  // Values and texts are gathered in this one buffer; clear() keeps its capacity, so the block is
  // reused until something outgrows it.
  FBuffer.reserve(65536);
}

TVXXMLReader::~TVXXMLReader() = default;

TVXDataFormat TVXXMLReader::Format() const { return FData->Format(); }

std::int64_t TVXXMLReader::BytePosition() const { return FData->BytePos(); }

void TVXXMLReader::Fail(const AnsiString& message) const { throw EVXXMLReader(message); }

void TVXXMLReader::FailEndOfFile() const { Fail("Unexpected end of file"); }

void TVXXMLReader::CheckText(std::size_t length) const {
  // A limit of 0 means no limit, and a text of exactly the limit still passes.
  if (FLimits.Text && length > FLimits.Text) Fail(FLimits.TextMessage);
}

// Steps back one minimum-width character from the cursor: once the UTF-16 character at byte 10 is
// read the cursor is at 12, and this gives 10.
std::int64_t TVXXMLReader::CharPos() const { return FData->BytePos() - FData->MinBytes(); }

void TVXXMLReader::FailUnexpected(char16_t c) const {
  Fail("Unexpected character \"" + xmltext::CharToAnsi(c) + "\" at byte position " +
       std::to_string(CharPos()) + " in the file");
}

void TVXXMLReader::FailTagMismatch(AnsiStringView open, AnsiStringView close) const {
  RaiseXMLTagMismatch(open, close);
}

void TVXXMLReader::EnterElement() {
  // The count goes up before the comparison, so exactly kXMLMaxDepth levels are allowed.
  if (++FDepth > kXMLMaxDepth)
    Fail("Elements are nested deeper than " + std::to_string(kXMLMaxDepth) +
         " levels at byte position " + std::to_string(CharPos()) + " in the file");
}

void TVXXMLReader::LeaveElement() {
  // NextElement does not match end tags with start tags, so a surplus end tag can arrive here; the
  // count then stays at 0.
  if (FDepth > 0) --FDepth;
}

bool TVXXMLReader::IsEnd() const { return FData->AtEnd(); }

char16_t TVXXMLReader::Next() {
  // Running out of data is an error for callers of Next; code that may meet the end, such as
  // ReadDataElement, asks IsEnd first.
  if (FData->AtEnd()) FailEndOfFile();
  return FData->ReadNext();
}

void TVXXMLReader::ReadHeader() {
  if (!xmlsource::ReadDeclaration(*FData, false)) Fail("<?xml header missing or invalid");
}

bool TVXXMLReader::TryReadHeader() {
  // ReadDeclaration can switch the format and still answer false, as when 00 3C points to UTF-16BE
  // but no "?xml" follows, so the old format is saved first.
  TVXDataFormat format = FData->Format();
  if (xmlsource::ReadDeclaration(*FData, false)) return true;
  // Nothing decided: back to the start, in the format of the byte order mark.
  FData->SetFormat(format);
  FData->Rewind();
  return false;
}

// Reads a name whose first character is First into Prefix and Name; returns
// the character after it. Empty: the name (or its part after ":") is empty.
char16_t TVXXMLReader::ReadName(char16_t first, bool& empty) {
  Prefix.clear();
  Name.clear();
  char16_t c = first;
  bool colon = false;
  while (true) {
    if (IsNameChar(c)) {
      Name.push_back(static_cast<char>(c));
      FData->TakeNameRun(Name);
    } else if (c == u':' && !colon) {
      // What was read so far turns out to be the prefix: xs:element ends with Prefix "xs" and Name
      // "element". A second colon ends the name and is returned, and both callers reject it.
      colon = true;
      Prefix.swap(Name);
      Name.clear();
    } else {
      break;
    }
    c = Next();
  }
  empty = Name.empty();
  return c;
}

// Passes over white space, comments, processing instructions and a DOCTYPE, then reads one tag.
// Any other character before "<" is an error, so text has to be taken by ReadText or SkipContent
// beforehand.
bool TVXXMLReader::NextElement() {
  while (true) {
    char16_t c;
    do {
      c = Next();
    } while (IsWhite(c));
    if (c != u'<') FailUnexpected(c);
    c = Next();
    bool start;
    if (IsNameStart(c)) {
      start = true;
    } else if (c == u'/') {
      start = false;
      c = Next();
    } else if (c == u'!') {
      c = Next();
      if (c == u'-') {
        SkipComment();
      } else if (c == u'D') {
        SkipDocType();
      } else {
        // A CDATA section is refused here too: it is content, which ReadText and SkipContent deal
        // with.
        FailUnexpected(c);
      }
      continue;
    } else if (c == u'?') {
      SkipProcessingInstruction();
      continue;
    } else {
      Fail("Element name expected at byte position " + std::to_string(CharPos()) + " in the file");
    }
    bool empty;
    c = ReadName(c, empty);
    if (empty)
      Fail("Element name expected at byte position " + std::to_string(CharPos()) + " in the file");
    // Attributes will overwrite Name, so the element's name is kept apart. SkipElement,
    // ReadElementText and ReadElementHex fall back on it when they are given an empty name.
    if (start) FCurrentElement = Name;
    if (c == u'/' && start) {
      c = Next();
      if (c != u'>') FailUnexpected(c);
      // An empty element is a level too, if only for itself.
      EnterElement();
      LeaveElement();
      // For <a/> the answer is true, but no later call reports its end. Callers must look at
      // HasContent before they wait for an end tag.
      InStartTag = HasContent = false;
      return true;
    }
    if (c == u'>') {
      if (start)
        EnterElement();
      else
        LeaveElement();
      InStartTag = false;
      HasContent = start;
      return start;
    }
    if (IsWhite(c)) {
      // White space leaves the start tag open. The level is counted now, and NextAttribute settles
      // HasContent when it meets ">" or "/>".
      if (start) {
        EnterElement();
        InStartTag = true;
        HasContent = false;
        return true;
      }
      do {
        c = Next();
      } while (IsWhite(c));
      if (c != u'>') FailUnexpected(c);
      LeaveElement();
      InStartTag = HasContent = false;
      return false;
    }
    FailUnexpected(c);
  }
}

bool TVXXMLReader::NextAttribute() {
  // Once the tag is closed further calls just answer false, so a loop may safely call this again.
  if (!InStartTag) return false;
  char16_t c;
  do {
    c = Next();
  } while (IsWhite(c));
  if (c == u'>') {
    InStartTag = false;
    HasContent = true;
    return false;
  }
  if (c == u'/') {
    c = Next();
    if (c != u'>') FailUnexpected(c);
    // Gives back the level that NextElement counted when it left the tag open, since <a x="1"/>
    // has no end tag to do it.
    LeaveElement();
    InStartTag = HasContent = false;
    Prefix.clear();
    Name.clear();
    return false;
  }
  auto attributeExpected = [this] {
    Fail("Attribute name expected at byte position " + std::to_string(CharPos()) + " in the file");
  };
  if (!IsNameStart(c)) attributeExpected();
  bool empty;
  c = ReadName(c, empty);
  if (empty) attributeExpected();
  if (c != u'=') FailUnexpected(c);
  const char16_t quote = Next();
  if (quote != u'"' && quote != u'\'') FailUnexpected(quote);
  FBuffer.clear();
  // A cap of 0 means none. The first %s in the message, if there is one, is replaced by the
  // attribute's name.
  const auto checkLimit = [this] {
    if (!FLimits.Value || FBuffer.size() <= FLimits.Value) return;
    const std::size_t mark = FLimits.ValueMessage.find("%s");
    Fail(mark == AnsiString::npos ? FLimits.ValueMessage
                                  : AnsiString(FLimits.ValueMessage).replace(mark, 2, Name));
  };
  for (;;) {
    // Paths, numbers and dates: runs of plain ASCII taken whole.
    // A capped value is read one character past its cap, no further.
    const std::size_t room =
        FLimits.Value ? FLimits.Value + 1 - std::min(FBuffer.size(), FLimits.Value + 1) : SIZE_MAX;
    // With a cap of 10 and 4 characters held, room is 7, so the value can reach 11 and checkLimit
    // fails. The min above keeps the unsigned subtraction from wrapping.
    if (FData->TakeAsciiRun(static_cast<char>(quote), '&', FBuffer, room) > 0) checkLimit();
    // Only a literal quote ends the value; an escaped one goes through ReadEntity and is stored.
    if ((c = Next()) == quote) break;
    if (c == u'&')
      ReadEntity(FBuffer);
    else
      FBuffer.push_back(c);
    checkLimit();
  }
  Value = FBuffer;
  RestoreStandIns(Value);
  return true;
}

// After "&": one of the five entities or a numeric reference, appended to
// Into. Numbers keep their low 16 bits.
void TVXXMLReader::ReadEntity(WideString& into) {
  auto invalid = [this] {
    Fail("Invalid character entity at byte position " + std::to_string(CharPos()) + " in the file");
  };
  char16_t c = Next();
  if (c == u'#') {
    // &#65; passes through 6 to 65, which is 'A'. &#x1F600; reaches 0x1F60 and ends as 0xF600,
    // because the top bits are cut off at each step.
    std::uint16_t value = 0;
    c = Next();
    if (c == u'x') {
      int digit;
      while ((digit = HexValue(c = Next())) >= 0) value = static_cast<std::uint16_t>(value * 16 + digit);
    } else {
      if (!IsDigit(c)) invalid();
      do {
        value = static_cast<std::uint16_t>(value * 10 + (c - u'0'));
      } while (IsDigit(c = Next()));
    }
    if (c != u';') invalid();
    into.push_back(static_cast<char16_t>(value));
    return;
  }
  char name[5];
  int length = 0;
  // Four letters are enough for the longest names, apos and quot. A fifth letter stays in c and
  // fails the test for the semicolon.
  while (IsLetter(c) && length < 4) {
    name[length++] = static_cast<char>(c);
    c = Next();
  }
  if (c != u';') invalid();
  std::string_view n(name, static_cast<std::size_t>(length));
  if (n == "lt") into.push_back(u'<');
  else if (n == "gt") into.push_back(u'>');
  else if (n == "amp") into.push_back(u'&');
  else if (n == "apos") into.push_back(u'\'');
  else if (n == "quot") into.push_back(u'"');
  else invalid();
}

// After "&" in skipped content: only the form is checked.
void TVXXMLReader::SkipEntityForm() {
  // Looser than ReadEntity: &foo; passes here because nothing is stored, while &; fails for its
  // length of 0.
  char16_t c = Next();
  int length = 0;
  while (IsLetter(c) || IsDigit(c) || c == u'#') {
    ++length;
    c = Next();
  }
  if (c != u';' || length == 0)
    Fail("Invalid character entity at byte position " + std::to_string(CharPos()) + " in the file");
}

// After "<!-".
void TVXXMLReader::SkipComment() {
  char16_t c = Next();
  if (c != u'-') FailUnexpected(c);
  if (!FData->SkipPast("-->", nullptr)) Fail("Unclosed XML comment in the file");
}

// After "<?".
void TVXXMLReader::SkipProcessingInstruction() {
  if (!FData->SkipPast("?>", nullptr)) Fail("Unclosed XML processing instruction in the file");
}

// After "<![".
void TVXXMLReader::ReadCData(WideString* content) {
  for (char16_t expected : u"CDATA[") {
    // The loop over the literal also visits its closing zero, which is not part of the expected
    // text.
    if (expected == 0) break;
    char16_t c = Next();
    if (c != expected) FailUnexpected(c);
  }
  if (content) content->clear();
  const std::size_t limit = FLimits.Text ? FLimits.Text : SIZE_MAX;
  if (!FData->SkipPast("]]>", content, limit)) {
    // The length is checked first, so that text over the limit is reported with the limit's
    // message and not as an unclosed section.
    if (content) CheckText(content->size());
    Fail("Unclosed XML CDATA in the file");
  }
}

// After "<!D".
void TVXXMLReader::SkipDocType() {
  for (char16_t expected : u"OCTYPE") {
    if (expected == 0) break;
    if (Next() != expected) Fail("Invalid <! tag in the file");
  }
  while (true) {
    char16_t c = Next();
    if (c == u'"') {
      // Inside double quotes ">" and "[" do not count, so an identifier may contain them.
      while (Next() != u'"') {
      }
    } else if (c == u'<') {
      FailUnexpected(c);
    } else if (c == u'>') {
      return;
    } else if (c == u'[') {
      // The internal subset: up to "]>", comments and processing
      // instructions skipped, everything else ignored.
      while (true) {
        c = Next();
        if (c == u'<') {
          // Comments and instructions are skipped whole, since a "]>" inside one would otherwise
          // end the subset. For other markup the cursor returns to just behind the "<" or "<!", so
          // that a "]" read while looking ahead is seen again.
          xmlsource::Cursor back = FData->Save();
          c = Next();
          if (c == u'?') {
            SkipProcessingInstruction();
          } else if (c == u'!') {
            back = FData->Save();
            if (Next() == u'-')
              SkipComment();
            else
              FData->Restore(back);
          } else {
            FData->Restore(back);
          }
        } else if (c == u']') {
          // Only "]" directly before ">" ends the subset. In "]]>" the second "]" is put back
          // after the first fails, and then matches.
          xmlsource::Cursor back = FData->Save();
          if (Next() == u'>') return;
          FData->Restore(back);
        }
      }
    }
  }
}

void TVXXMLReader::ReadText(WideString& text) {
  FBuffer.clear();
  while (true) {
    // Saved before each character, because only the characters after "<" show whether it starts a
    // tag. If it does, the cursor goes back to the "<" for NextElement to read.
    xmlsource::Cursor before = FData->Save();
    char16_t c = Next();
    if (c == u'&') {
      ReadEntity(FBuffer);
    } else if (c == u'<') {
      c = Next();
      if (c == u'?') {
        SkipProcessingInstruction();
        continue;
      }
      if (c == u'!') {
        c = Next();
        if (c == u'-') {
          SkipComment();
          continue;
        }
        if (c == u'[') {
          ReadCData(&text);
          return;
        }
      }
      FData->Restore(before);
      text = FBuffer;
      RestoreStandIns(text);
      return;
    } else {
      FBuffer.push_back(c);
    }
    CheckText(FBuffer.size());
  }
}

// Character content of an element being skipped, up to the next tag.
void TVXXMLReader::SkipContent() {
  // Walks the content as ReadText does but keeps nothing, goes on after a CDATA section, and stops
  // with the cursor at the "<" of the next tag.
  while (true) {
    xmlsource::Cursor before = FData->Save();
    char16_t c = Next();
    if (c == u'&') {
      SkipEntityForm();
    } else if (c == u'<') {
      c = Next();
      if (c == u'?') {
        SkipProcessingInstruction();
        continue;
      }
      if (c == u'!') {
        c = Next();
        if (c == u'-') {
          SkipComment();
          continue;
        }
        if (c == u'[') {
          ReadCData(nullptr);
          continue;
        }
      }
      FData->Restore(before);
      return;
    }
  }
}

void TVXXMLReader::SkipElement(AnsiStringView elementName) {
  // The names of the open elements, one after another, with their lengths:
  // no recursion (the depth limit holds here too).
  AnsiString names(elementName.empty() ? AnsiStringView(FCurrentElement) : elementName);
  // With Part open inside Model, names is "ModelPart" and lengths is {5, 4}. </Part> is compared
  // with the last 4 characters, and names shrinks back to "Model".
  std::vector<std::size_t> lengths{names.size()};
  // Finishes the start tag; until then HasContent is not settled.
  while (NextAttribute()) {
  }
  if (!HasContent) return;
  while (true) {
    SkipContent();
    if (NextElement()) {
      // Copied because the attribute loop below overwrites Name.
      AnsiString child = Name;
      while (NextAttribute()) {
      }
      // Only an element with content has an end tag to wait for, so an empty one is not pushed.
      if (HasContent) {
        names += child;
        lengths.push_back(child.size());
      }
    } else {
      std::size_t length = lengths.back();
      AnsiStringView open(names.data() + names.size() - length, length);
      // The view points into names, so the comparison has to come before names is shortened.
      if (open != Name) FailTagMismatch(open, Name);
      names.resize(names.size() - length);
      lengths.pop_back();
      if (lengths.empty()) return;
    }
  }
}

void TVXXMLReader::EndLeafElement(AnsiStringView elementName) {
  // The argument may be a view of Name, which NextElement overwrites, so a copy is compared.
  AnsiString element(elementName);
  if (NextElement()) RaiseXMLNoChildElements(element);
  if (Name != element) FailTagMismatch(element, Name);
}

void TVXXMLReader::ReadElementText(AnsiStringView elementName, WideString& text) {
  AnsiString element(elementName.empty() ? AnsiStringView(FCurrentElement) : elementName);
  // Attributes may still follow while the tag is open. A caller that accepts them must run
  // NextAttribute until it answers false before calling this.
  if (InStartTag) RaiseXMLNoAttributes(element);
  // <a/> has no end tag, so EndLeafElement must not run: it would consume the tag that follows.
  if (!HasContent) {
    text.clear();
    return;
  }
  ReadText(text);
  EndLeafElement(element);
}

void TVXXMLReader::ReadElementHex(AnsiStringView elementName, AnsiString& bytes) {
  AnsiString element(elementName.empty() ? AnsiStringView(FCurrentElement) : elementName);
  if (InStartTag) RaiseXMLNoAttributes(element);
  bytes.clear();
  if (!HasContent) return;
  // Holds the first digit of a pair, or -1 when none is waiting: "4" and then "A" store 0x4A.
  // White space and comments between the two do not disturb it.
  int high = -1;
  while (true) {
    xmlsource::Cursor before = FData->Save();
    char16_t c = Next();
    if (IsWhite(c)) continue;
    int digit = HexValue(c);
    if (digit >= 0) {
      if (high < 0) {
        high = digit;
      } else {
        bytes.push_back(static_cast<char>(high << 4 | digit));
        high = -1;
        CheckText(bytes.size());
      }
      continue;
    }
    if (c == u'<') {
      c = Next();
      if (c == u'?') {
        SkipProcessingInstruction();
        continue;
      }
      if (c == u'!') {
        xmlsource::Cursor bang = FData->Save();
        if (Next() == u'-') {
          SkipComment();
          continue;
        }
        FData->Restore(bang);
      }
      // Back to the "<", so that EndLeafElement reads the tag through NextElement. A CDATA section
      // ends up there too and is refused.
      FData->Restore(before);
      break;
    }
    Fail("Character \"" + xmltext::CharToAnsi(c) + "\" at byte position " +
         std::to_string(CharPos()) + " is not a valid hexadecimal character");
  }
  if (high >= 0)
    Fail("Missing one hexadecimal half-byte at byte position " + std::to_string(FData->BytePos()) +
         " in the file");
  EndLeafElement(element);
}

std::unique_ptr<TVXEditorDataBigBuffer> TVXXMLReader::ReadDataElement() {
  if (!NextAttribute()) RaiseXMLMissingAttribute("format", "Data");
  if (Name != "format") RaiseXMLInvalidAttribute(Name, "Data");
  // Copied out before the second NextAttribute, which would replace Value. That second call must
  // find no further attribute, and it also closes the start tag and so settles HasContent.
  AnsiString format = ValueAsAnsi();
  if (NextAttribute()) RaiseXMLInvalidAttribute(Name, "Data");
  const TVXDataFormat dataFormat = ValueAsDataFormat(format);
  TBytes bytes;
  if (!HasContent) {
    Name.clear();
    return TVXEditorDataBigBuffer::Create(std::move(bytes), dataFormat);
  }
  // Pairs of digits with white space between them, up to the first other
  // character; a lone last digit is dropped.
  int high = -1;
  while (!IsEnd()) {
    xmlsource::Cursor before = FData->Save();
    char16_t c = FData->ReadNext();
    if (IsWhite(c)) continue;
    int digit = HexValue(c);
    if (digit < 0) {
      // Unlike in ReadElementHex, a foreign character is no error at this point. It is put back,
      // and NextElement rejects it unless it opens markup.
      FData->Restore(before);
      break;
    }
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (NextElement()) RaiseXMLNoChildElements("Data");
  std::unique_ptr<TVXEditorDataBigBuffer> data = TVXEditorDataBigBuffer::Create(std::move(bytes), dataFormat);
  // With one byte per character there can be no partial character at the end, so only wider
  // formats need this.
  if (data->FixedCharWidth > 1) data->TruncatePartialChar();
  return data;
}

}  // namespace scandroft
