// Loading a scheme file into a parser.
#include <utility>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/schemes/cscs_reader.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/replacement.h"
#include "pattern/syntax/regex_list.h"
#include "pattern/syntax/regex_text.h"
#include "pattern/syntax/replace_parser.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

// ReadEntry in the scheme list has its own test for "1" to "4"; a higher version has to be
// admitted there too, or its files are never listed.
constexpr std::int32_t kHighestVersion = 4;

}  // namespace

// One load's reader and compilers. Every load has its own compilers, so a
// load that fails leaves nothing behind for the next one.
struct TCSCSParser::TLoad {
  explicit TLoad(TStream& stream) : Reader(stream) {}

  TCSCSReader Reader;
  std::int32_t Version = 0;
  TRegexParserMulti Items{false, false};
  TRegexReplaceParser Templates{false};

  // Expressions, parameters and brackets stay wide; the other texts go on through Text to UTF-8.
  WideString Wide() { return DecodeText(Reader.ReadString(), SystemDataFormat); }
  std::string Text() { return WideToUtf8(Wide()); }
  // A block of lines, each ending in CR LF. The count alone does not make
  // it read on past the end of the file.
  std::string Block() {
    std::string block;
    const std::int32_t count = Reader.ReadInteger();
    // ReadString drops the line's own ending, so CR LF is added whatever the file used. A count of
    // zero or less gives an empty block.
    for (std::int32_t i = 0; i < count && !Reader.Eof(); ++i) block += Text() + "\r\n";
    return block;
  }
};

void TCSCSParser::LoadFromFile(const std::string& fileName) {
  // Opened outside the try of LoadFromStream, so a failure to open keeps its own error and does
  // not become an ECSCSError.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream, fileName);
}

void TCSCSParser::LoadFromStream(TStream& stream, const std::string& fileName) {
  Brackets.clear();
  SubSyntaxes.clear();
  HasBrackets = false;
  // The main syntax must exist before anything is read: SetMainDefaults and ReadColors use element
  // 0, and AddSubSyntax looks at the last element.
  SubSyntaxes.push_back(std::make_unique<TCSCSSubSyntax>(0, kCSCSToggle, 0, true));
  try {
    TLoad load(stream);
    // The calls follow the order of the lines in the file: header, main defaults, main items,
    // brackets, sub-syntaxes. Each read uses up its line, so moving one shifts all that come after
    // it.
    ReadHeader(load);
    const std::int32_t style = load.Reader.ReadInteger();
    const bool spellCheck = load.Reader.ReadBoolean();
    SetMainDefaults(style, spellCheck);
    ReadColors(load, *SubSyntaxes[0]);
    // An item that can match across a line break may already be under way at a line start, so
    // colouring cannot begin there. This needs the matcher built from the items just read, and
    // must come before the sub-syntaxes, which may still clear the flag.
    LineRestartable =
        !TPatternToken::CanMatchLineBreak(SubSyntaxes[0]->Matcher->FPattern->FMainChain);
    // A missing count reads as 0, so a file may end here. A count that is too high does not run
    // on: past the end strings are empty and integers 0, but ReadBoolean throws.
    const std::int32_t bracketCount = load.Reader.ReadInteger();
    for (std::int32_t i = 0; i < bracketCount; ++i) ReadBracket(load);
    const std::int32_t subCount = load.Reader.ReadInteger();
    for (std::int32_t i = 0; i < subCount; ++i) ReadSubSyntax(load);
  } catch (const std::exception&) {
    // The inner error's text is dropped. The parser is left partly filled, so the caller should
    // discard it, as the list's GetParser does.
    throw ECSCSError(fileName + " is not a valid VXCSCS file");
  }
}

void TCSCSParser::ReadHeader(TLoad& load) {
  TCSCSReader& reader = load.Reader;
  if (reader.ReadString() != "VXCSCS") throw ECSCSError("not a scheme");
  load.Version = reader.ReadInteger();
  if (load.Version < 1 || load.Version > kHighestVersion) throw ECSCSError("unknown version");
  SyntaxName = load.Text();
  Extensions = load.Text();
  AuthorName = load.Text();
  AuthorEmail = load.Text();
  AuthorWeb = load.Text();
  // Lines that came with a later version are read only from that version on. Asking for one in an
  // older file would take the next field's line instead.
  if (load.Version >= 2) FileTypeWeb = load.Text();
  Selectable = reader.ReadBoolean();
  StartOfComment = load.Text();
  if (load.Version >= 4) EndOfComment = load.Text();
  // This appends, which is why the parser has to be a fresh one.
  Comments += load.Block();
  if (load.Version >= 4) Example += load.Block();
}

void TCSCSParser::ReadColors(TLoad& load, TCSCSSubSyntax& sub) {
  TCSCSReader& reader = load.Reader;
  const std::int32_t count = reader.ReadInteger();
  for (std::int32_t i = 0; i < count; ++i) {
    auto color = std::make_unique<TCSCSColor>();
    color->Name = load.Text();
    color->ExtraText = load.Text();
    const WideString regex = load.Wide();
    const bool caseInsensitive = reader.ReadBoolean();
    const bool dotAll = reader.ReadBoolean();
    color->StyleIndex = CSCSPaletteEntry(reader.ReadInteger());
    const std::int32_t action = reader.ReadInteger();
    // An ordinal the program does not know is no action.
    color->Action = action >= actNone && action <= actOpenEditorAtLine
                        ? static_cast<TCSCSAction>(action)
                        : actNone;
    WideString param1, param2;
    if (load.Version >= 2) {
      param1 = load.Wide();
      param2 = load.Wide();
    }
    color->Target = reader.ReadInteger();
    // Version 1 targets from 1 up move by one, so 1 becomes 2 and 3 becomes 4, while 0 and
    // negative values stay. Later versions are taken as written.
    if (load.Version == 1 && color->Target >= 1) ++color->Target;
    color->Color.SpellCheck = reader.ReadBoolean();
    // Everything read into the item must be set before this call, as the move leaves color null.
    AddColor(load, sub, std::move(color), regex, dotAll, caseInsensitive, param1, param2);
  }
  // All items of one sub-syntax form a single pattern. A list with a count of 0 yields none and
  // makes the whole file invalid, for the main syntax and sub-syntaxes alike.
  TPattern* pattern = load.Items.ExtractPattern();
  if (!pattern) throw ECSCSError("a colour list without items");
  sub.FinishRegex(pattern);
}

void TCSCSParser::AddColor(TLoad& load, TCSCSSubSyntax& sub, std::unique_ptr<TCSCSColor> color,
                           const WideString& regex, bool dotAll, bool caseInsensitive,
                           const WideString& param1, const WideString& param2) {
  // FirstIndex is the sub-syntax's own colour and its items follow it. With FirstIndex 5 and two
  // items present, the next gets 8. This must be worked out before the item is added below.
  color->Index = sub.FirstIndex + sub.ItemCount() + 1;
  if (color->Action != actNone) color->Color.Cursor = crSyntaxHandPoint;
  // The item lives on the heap, so this address stays good when the vector grows. The pattern
  // keeps it as the tag that OnItemMatch casts back.
  TCSCSColor& item = *color;
  sub.Colors.push_back(std::move(color));
  // "^" and "$" always match at line breaks.
  load.Items.ParseItem(dotAll, caseInsensitive, true, TRegexText(regex),
                       TPatternEvent::Of<&TCSCSParser::OnItemMatch>(this), &item);
  // Templates are parsed against the groups of the item just parsed, so this has to follow
  // ParseItem. An empty parameter, as in every version 1 file, leaves the template null.
  auto compile = [&](const WideString& text) -> std::unique_ptr<TPatternReplacement> {
    if (text.empty()) return nullptr;
    return std::unique_ptr<TPatternReplacement>(load.Templates.Parse(
        load.Items.ItemGroups(), load.Items.PatternGroups(), TRegexText(text)));
  };
  item.Param1Template = compile(param1);
  item.Param2Template = compile(param2);
}

void TCSCSParser::ReadBracket(TLoad& load) {
  const WideString open = load.Wide();
  const WideString close = load.Wide();
  const bool nestable = load.Reader.ReadBoolean();
  const std::int32_t mode = load.Version >= 4 ? load.Reader.ReadInteger() : 0;
  AddBracket(open, close, mode, nestable);
}

void TCSCSParser::ReadSubSyntax(TLoad& load) {
  load.Text();  // the name is not kept
  const std::int32_t kind = load.Reader.ReadInteger();
  const std::int32_t style = load.Reader.ReadInteger();
  const bool spellCheck = load.Reader.ReadBoolean();
  // Only the low byte of the kind counts, so 257 is taken as 1.
  TCSCSSubSyntax& sub =
      AddSubSyntax(static_cast<std::uint8_t>(kind & 0xFF), CSCSPaletteEntry(style), spellCheck);
  ReadColors(load, sub);
  // A toggled region can run over many lines, so a line start alone no longer tells which
  // sub-syntax is in force.
  if (sub.Kind == kCSCSToggle) LineRestartable = false;
}

TCSCSSubSyntax& TCSCSParser::AddSubSyntax(std::uint8_t kind, std::int32_t style,
                                          bool spellCheck) {
  // Blocks of colour indexes follow each other without gaps: if the last starts at 0 and has 4
  // items, it covers 0 to 4 and the new one starts at 5. A sub-syntax must therefore have all its
  // items before the next is added, or their indexes overlap.
  const TCSCSSubSyntax& last = *SubSyntaxes.back();
  SubSyntaxes.push_back(std::make_unique<TCSCSSubSyntax>(last.FirstIndex + last.ItemCount() + 1,
                                                         kind, style, spellCheck));
  return *SubSyntaxes.back();
}

void TCSCSParser::AddBracket(const WideString& open, const WideString& close, std::int32_t mode,
                             bool nestable) {
  if (open.empty() || close.empty()) throw ECSCSError("Both brackets must be specified");
  HasBrackets = true;
  Brackets.push_back({open, close, nestable, mode});
}

void TCSCSParser::SetMainDefaults(std::int32_t style, bool spellCheck) {
  // The style is converted here, whereas AddSubSyntax stores what it is given and leaves the
  // conversion to its caller.
  SubSyntaxes[0]->DefaultStyle = CSCSPaletteEntry(style);
  SubSyntaxes[0]->DefaultColor.SpellCheck = spellCheck;
}

}  // namespace scandroft
