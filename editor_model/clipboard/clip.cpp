/*
 * Keeps clips and collections of clips as linked siblings under a parent, and converts them to and
 * from XML, an older binary layout and variant lists. An item links itself in when constructed and
 * out when destroyed, and each change of date or membership makes the parent recompute its date
 * span, then its own parent in turn. Collections do not own their children, so whoever holds an
 * item decides how long it lives. Loading tries XML first and the older layout second, and both
 * fill the clip's fields in place. Writing wraps the item's own attributes and elements in a
 * shared document frame.
 */
#include "editor_model/clipboard/clip.h"

#include <algorithm>
#include <atomic>
#include <functional>

#include "editor_model/clipboard/clip_text.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"
#include "foundations/unicode/unicode_tables.h"
#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "platform/streams.h"

namespace scandroft {

// Indexed by TClipKind: writing looks names up by kind and ClipKindFromName casts the index back,
// so the order must stay that of the enum.
const char* const ClipKindNames[5] = {"text", "rectangular", "binary", "beforeafter", "webtext"};
const char* const ClipSortModeNames[8] = {"parent",      "none",        "a-z",     "z-a",
                                          "a-z_tlytype", "z-a_tlytype", "new-old", "old-new"};

namespace {

// Constant-initialised, so no start-up order matters.
std::atomic<std::uint32_t> NextClipId{256};

// Dates up to the end of 1900 are "no date" for the collection's span.
constexpr TDateTime kFirstCountedDate = 365.0;

// White means the space and every control character below it, so a no-break space stays. Only the
// ends are trimmed, and a text that is all white gives an empty one.
WideString TrimWhite(WideStringView s) {
  auto white = [](char16_t c) { return c <= u' '; };
  std::size_t a = 0, b = s.size();
  while (a < b && white(s[a])) ++a;
  while (b > a && white(s[b - 1])) --b;
  return WideString(s.substr(a, b - a));
}

// Case-blind through the program's own Unicode tables.
int CompareTexts(WideStringView a, WideStringView b) {
  // Trimming and lowering both sides makes " Beta" and "beta" compare as 0. The result is brought
  // to -1, 0 or 1.
  const WideString la = WideLowerCase(TrimWhite(a)), lb = WideLowerCase(TrimWhite(b));
  const int c = la.compare(lb);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareLabels(const TClipItem& a, const TClipItem& b) {
  // GetLabel supplies the text, so a clip without a label of its own is ordered by the one derived
  // from its content.
  return CompareTexts(Utf8ToWide(a.GetLabel()), Utf8ToWide(b.GetLabel()));
}

int CompareDates(TDateTime a, TDateTime b) { return a < b ? -1 : (a > b ? 1 : 0); }

// An Int32 length and that many bytes in the system code page; a length
// beyond the rest of the stream is a corrupt block, not an allocation.
WideString ReadOldString(TStream& stream) {
  std::int32_t length = 0;
  stream.ReadBuffer(&length, sizeof length);
  if (length <= 0) return {};
  // Checked before the buffer is allocated: a length of 10 with 4 bytes left throws here. Zero and
  // negative lengths have already returned an empty text.
  if (length > stream.Size() - stream.Position())
    throw EClipError("The clip data is damaged: a text of %d bytes runs past its end", {length});
  AnsiString bytes(static_cast<std::size_t>(length), '\0');
  stream.ReadBuffer(bytes.data(), bytes.size());
  return DecodeText(bytes, SystemDataFormat);
}

std::uint8_t ReadOldByte(TStream& stream) {
  std::uint8_t b = 0;
  stream.ReadBuffer(&b, 1);
  return b;
}

}  // namespace

TClipKind ClipKindFromName(AnsiStringView name) {
  for (int k = 0; k < 5; ++k)
    if (name == ClipKindNames[k]) return static_cast<TClipKind>(k);
  RaiseXMLInvalidValue(name, "ClipKind");
}

// Only looks at the counter, without taking the id; the first one handed out is 256.
std::uint32_t NextClipIdValue() { return NextClipId.load(); }

// ---- TClipItem ----

TClipItem::TClipItem(TClipItem* previous, TClipCollection* parent)
    : TClipItem(previous, parent, NextClipId.fetch_add(1)) {}

// Takes the given id and leaves the counter alone, so a copy can share its source's Id.
TClipItem::TClipItem(TClipItem* previous, TClipCollection* parent, std::uint32_t id) : Id(id) {
  Link(previous, parent);
}

// With children A and B, a new item with previous A gives A, new, B; without previous it goes in
// front of A. Previous should be a child of the same parent, since parent is stored as given. With
// neither, the item stands alone.
void TClipItem::Link(TClipItem* previous, TClipCollection* parent) {
  if (previous) {
    Previous = previous;
    Next = previous->Next;
    if (Next) Next->Previous = this;
    previous->Next = this;
  } else if (parent) {
    Next = parent->FirstChild;
    if (Next) Next->Previous = this;
    parent->FirstChild = this;
  }
  Parent = parent;
  // This runs inside the base constructor, where dynamic_cast does not yet see a TClip or
  // TClipCollection. The new item is therefore passed over here, and a clip's date enters the span
  // through a later SetDate.
  if (Parent) Parent->RefreshDates();
}

TClipItem::~TClipItem() {
  if (Previous) Previous->Next = Next;
  if (Next) Next->Previous = Previous;
  if (Parent) {
    // FirstChild takes over Next before Next is cleared. The refresh comes last, when the dying
    // item can no longer be reached from the list.
    if (Parent->FirstChild == this) Parent->FirstChild = Next;
    Next = nullptr;
    Parent->RefreshDates();
  }
}

// Valid only for an item made with new that no smart pointer still holds. The destructor takes it
// out of its list.
void TClipItem::Release() { delete this; }

// ---- TClip ----

std::unique_ptr<TClip> TClip::CreateFromData(TClipItem* previous, TClipKind kind,
                                             TVXEditorData& data, TClipCollection* parent) {
  WideString text;
  data.GetAllText(text);
  return CreateFromText(previous, kind, text, parent);
}

std::unique_ptr<TClip> TClip::CreateFromText(TClipItem* previous, TClipKind kind,
                                             WideStringView text, TClipCollection* parent) {
  // The parent only links the clip. The caller must keep the returned pointer, because dropping it
  // destroys the clip and unlinks it again.
  auto clip = std::make_unique<TClip>(previous, parent);
  clip->Kind = kind;
  clip->Text = WideString(text);
  // Set after construction, when the parent can recognise the item as a clip and count its date.
  clip->SetDate(Now());
  return clip;
}

// Copies content only: Id, Guid and the place in the list stay those of this clip. The date goes
// through SetDate so that the parent's span follows.
void TClip::Assign(const TClipItem& source) {
  const auto* other = dynamic_cast<const TClip*>(&source);
  if (!other) throw EConvertError("A clip cannot take the content of a collection");
  Kind = other->Kind;
  SetDate(other->Date);
  Label = other->Label;
  ClipType = other->ClipType;
  Text = other->Text;
  Before = other->Before;
  After = other->After;
  URL = other->URL;
  Bytes = other->Bytes;
  Indent = other->Indent;
}

std::unique_ptr<TClipItem> TClip::CreateCopy(TClipItem* previous, TClipCollection* parent) const {
  auto copy = std::make_unique<TClip>(previous, parent);
  copy->Assign(*this);
  return copy;
}

std::unique_ptr<TClipItem> TClip::CreateCopyWithId(TClipItem* previous,
                                                   TClipCollection* parent) const {
  // Unlike CreateCopy, this keeps the identity: the same Id, with no new one drawn, and the same
  // Guid.
  auto copy = std::make_unique<TClip>(previous, parent, Id);
  copy->Assign(*this);
  copy->Guid = Guid;
  return copy;
}

void TClip::SetDate(TDateTime date) {
  // An unchanged date returns early and spares the walk up through the parents.
  if (date == Date) return;
  Date = date;
  if (Parent) Parent->RefreshDates();
}

void TClip::Touch(bool yes) {
  if (yes) SetDate(Now());
}

WideString TClip::ContentText() const {
  switch (Kind) {
    case ckBinary:
      return Utf8ToWide(HexText(Bytes, "\r\n"));
    case ckBeforeAfter:
      return Before + After;
    default:
      return Text;
  }
}

std::int64_t TClip::ContentLength() const {
  return static_cast<std::int64_t>(Text.size() + Before.size() + After.size());
}

AnsiString TClip::LabelFromContent() const {
  if (Kind == ckBinary) {
    const std::size_t n = std::min<std::size_t>(Bytes.size(), 20);
    AnsiString label = HexText(AnsiStringView(Bytes).substr(0, n), "");
    if (Bytes.size() > 20) label += "...";
    return label;
  }
  // Both halves are joined first, so the length limit applies to them together.
  WideString text = Kind == ckBeforeAfter ? Before + After : Text;
  // Exactly 40 characters stay whole; 41 become 37 plus three dots, 40 again. Control characters
  // are dropped only afterwards, so line breaks count towards the limit and the label can end up
  // shorter.
  if (text.size() > 40) text = text.substr(0, 37) + u"...";
  std::erase_if(text, [](char16_t c) { return c < 32; });
  return WideToUtf8(text);
}

AnsiString TClip::GetLabel() const {
  if (!Label.empty()) return WideToUtf8(Label);
  AnsiString label = LabelFromContent();
  // Content that is empty or made only of control characters leaves no label, and the fixed one
  // stands in.
  return label.empty() ? AnsiString(kNewClipLabel) : label;
}

int TClip::Compare(const TClipItem& other, TClipSortMode mode) const {
  const auto* clip = dynamic_cast<const TClip*>(&other);
  const auto* collection = dynamic_cast<const TClipCollection*>(&other);
  switch (mode) {
    case csAToZ:
      return CompareLabels(*this, other);
    case csZToA:
      return CompareLabels(other, *this);
    case csAToZType:
    case csZToAType: {
      if (!clip) return 1;
      const bool mineEmpty = ClipType.empty(), otherEmpty = clip->ClipType.empty();
      // Clips without a type come last in both directions, which is why this test ignores the
      // mode.
      if (mineEmpty != otherEmpty) return mineEmpty ? 1 : -1;
      const bool up = mode == csAToZType;
      int c = up ? CompareTexts(ClipType, clip->ClipType) : CompareTexts(clip->ClipType, ClipType);
      // Equal types fall back to the label, in the same direction as the type.
      if (c == 0) c = up ? CompareLabels(*this, other) : CompareLabels(other, *this);
      return c;
    }
    case csNewToOld:
      return CompareDates(Date, clip ? clip->Date : (collection ? collection->LatestDate : 0));
    case csOldToNew:
      return CompareDates(clip ? clip->Date : (collection ? collection->EarliestDate : 0), Date);
    default:
      return 0;
  }
}

std::vector<TClipVariant> TClip::AsVariant(int version) const {
  // Kinds count from 1 here but from 0 in the older binary layout. Below version 2, web text is
  // reported as 1, the number for plain text, and its URL is left out.
  std::int32_t kind = static_cast<std::int32_t>(Kind) + 1;
  if (Kind == ckWebText && version < 2) kind = 1;
  WideString third;
  if (Kind == ckWebText && version >= 2) third = Utf8ToWide(URL);
  if (Kind == ckBeforeAfter) third = After;
  std::vector<TClipVariant> v{Id,       kind,
                              std::int32_t(Indent ? 1 : 0), GetLabel(),
                              ClipType, Kind == ckBeforeAfter ? Before : Text,
                              third};
  // Version 1 lists end after the third text; for other versions the date is appended.
  if (version != 1) v.emplace_back(Date);
  return v;
}

// Writes into an element the caller has already opened, so one routine serves single clips and
// collections. Attributes must all come before the first child element. Empty and zero values are
// left out, and loading then leaves those fields as they were.
void TClip::WriteToXML(TVXXMLWriter& writer, bool withGuid) const {
  writer.WriteRawAttribute("kind", ClipKindNames[Kind]);
  if (!Label.empty()) writer.WriteAttribute("label", Label);
  if (!ClipType.empty()) writer.WriteAttribute("tlytype", ClipType);
  if (Date != 0) writer.WriteDateTimeAttribute("date", Date);
  if (Indent) writer.WriteBoolAttribute("indent", true);
  switch (Kind) {
    case ckText:
    case ckRectangular:
      writer.WriteElement("text", Text);
      break;
    case ckBinary:
      writer.WriteHexElement("bytes", Bytes);
      break;
    case ckBeforeAfter:
      writer.WriteElement("before", Before);
      writer.WriteElement("after", After);
      break;
    case ckWebText:
      writer.WriteElement("text", Text);
      writer.WriteElement("url", Utf8ToWide(URL));
      break;
  }
  if (withGuid && !Guid.empty()) writer.WriteElement("guid", Guid);
}

void TClip::LoadFromStream(TStream& stream, bool strict, bool allowOldLayout) {
  // XML is tried only at the very start of a stream. From any other position the data can only be
  // the older layout.
  if (stream.Position() == 0) {
    TVXXMLReader reader(stream);
    if (reader.TryReadHeader()) {
      LoadXML(reader, strict);
      return;
    }
    // The header test has consumed bytes, so the older layout must start again from 0. If
    // allowOldLayout is false, the clip is left unchanged.
    stream.SetPosition(0);
  }
  if (allowOldLayout) LoadOldLayout(stream);
}

void TClip::LoadXML(TVXXMLReader& reader, bool strict) {
  // The root is written as tsl:tessaly but matched here without its prefix.
  if (!reader.NextElement() || reader.Name != "tessaly") throw EClipError(kClipNotACollection);
  bool versioned = false;
  while (reader.NextAttribute()) {
    if (reader.Name != "version") continue;
    versioned = true;
    // Strict loading accepts only the version that WriteDocument writes. Otherwise any version
    // will do, but the attribute must be present.
    if (strict && reader.Value != u"2.0") throw EClipError(kClipTooNew);
  }
  if (!versioned || !reader.HasContent || !reader.NextElement() || reader.Name != "clip")
    throw EClipError(kClipNotACollection);
  // Attributes are read before any child, so Kind is settled by the time it decides which child
  // elements are accepted. Without a kind attribute the clip keeps the Kind it had.
  while (reader.NextAttribute()) {
    const AnsiString& name = reader.Name;
    if (name == "kind") {
      Kind = ClipKindFromName(reader.ValueAsAnsi());
    } else if (name == "label") {
      Label = reader.Value;
    } else if (name == "tlytype") {
      ClipType = reader.Value;
    } else if (name == "date") {
      SetDate(reader.ValueAsDateTime());
    } else if (name == "indent") {
      Indent = reader.ValueAsBoolean();
    } else if (strict) {
      RaiseXMLInvalidAttribute(name, "Clip");
    }
  }
  if (!reader.HasContent) return;
  while (reader.NextElement()) {
    // A copy, not a reference: stepping through the attributes changes reader.Name, while the
    // element's name is still needed below.
    const AnsiString child = reader.Name;
    if (!strict)
      while (reader.NextAttribute()) {
      }
    // A child that does not fit the kind, such as text in a binary clip, falls through to the last
    // branches: an error when strict, skipped otherwise.
    const bool text = child == "text" && (Kind == ckText || Kind == ckRectangular ||
                                          Kind == ckWebText);
    if (text) {
      reader.ReadElementText(child, Text);
    } else if (child == "bytes" && Kind == ckBinary) {
      reader.ReadElementHex(child, Bytes);
    } else if (child == "before" && Kind == ckBeforeAfter) {
      reader.ReadElementText(child, Before);
    } else if (child == "after" && Kind == ckBeforeAfter) {
      reader.ReadElementText(child, After);
    } else if (child == "url" && Kind == ckWebText) {
      WideString url;
      reader.ReadElementText(child, url);
      URL = WideToUtf8(url);
    } else if (child == "guid") {
      reader.ReadElementText(child, Guid);
    } else if (strict) {
      RaiseXMLInvalidChild(child, "Clip");
    } else {
      reader.SkipElement(child);
    }
  }
}

// The fields carry no names, so the order of reads is the format: label, type, kind byte, one text
// or two for before/after, indent byte. Date, URL and Guid are not part of it.
void TClip::LoadOldLayout(TStream& stream) {
  Label = ReadOldString(stream);
  ClipType = ReadOldString(stream);
  const std::uint8_t kind = ReadOldByte(stream);
  // ckWebText is the highest kind, and checking before the cast keeps a damaged byte from becoming
  // an invalid enum value.
  if (kind > ckWebText) throw EClipError("The clip data is damaged: unknown kind %d", {int(kind)});
  Kind = static_cast<TClipKind>(kind);
  if (Kind == ckBeforeAfter) {
    Before = ReadOldString(stream);
    After = ReadOldString(stream);
  } else {
    Text = ReadOldString(stream);
  }
  Indent = ReadOldByte(stream) != 0;
}

// ---- TClipCollection ----

TClipCollection::~TClipCollection() {
  // The children are not owned: they become free-standing.
  for (TClipItem* child = FirstChild; child; child = child->Next) child->Parent = nullptr;
}

// Recomputes from nothing, because a removed or redated child can shrink the span. Clips dated 0,
// 40000 and 41000 give 40000 to 41000; with no counted date both ends stay 0.
void TClipCollection::RefreshDates() {
  EarliestDate = LatestDate = 0;
  auto take = [this](TDateTime earliest, TDateTime latest) {
    if (EarliestDate == 0 || earliest < EarliestDate) EarliestDate = earliest;
    if (latest > LatestDate) LatestDate = latest;
  };
  for (TClipItem* child = FirstChild; child; child = child->Next) {
    if (const auto* clip = dynamic_cast<const TClip*>(child)) {
      if (clip->Date > kFirstCountedDate) take(clip->Date, clip->Date);
    } else if (const auto* sub = dynamic_cast<const TClipCollection*>(child)) {
      // A nested collection contributes its stored span, so its own children are not visited
      // again. An earliest date of 0 marks one without dates.
      if (sub->EarliestDate > 0) take(sub->EarliestDate, sub->LatestDate);
    }
  }
  // Must follow the loop, since the parent reads the span just computed.
  if (Parent) Parent->RefreshDates();
}

void TClipCollection::Assign(const TClipItem& source) {
  const auto* other = dynamic_cast<const TClipCollection*>(&source);
  if (!other) throw EConvertError("A collection cannot take the content of a clip");
  // Only the label is taken; children stay with the source, so a copied collection starts empty.
  Label = other->Label;
}

void TClipCollection::LoadFromStream(TStream&, bool, bool) {
  throw EClipError("Collections are not read by this program");
}

AnsiString TClipCollection::GetLabel() const { return WideToUtf8(Label); }

std::unique_ptr<TClipItem> TClipCollection::CreateCopy(TClipItem* previous,
                                                       TClipCollection* parent) const {
  auto copy = std::make_unique<TClipCollection>(previous, parent);
  copy->Assign(*this);
  return copy;
}

std::unique_ptr<TClipItem> TClipCollection::CreateCopyWithId(TClipItem* previous,
                                                             TClipCollection* parent) const {
  auto copy = CreateCopy(previous, parent);
  // CreateCopy has already drawn a fresh id from the counter, which is replaced here and goes
  // unused.
  copy->Id = Id;
  return copy;
}

// Handles labels and dates; the modes that sort by type give 0, as do the remaining ones.
int TClipCollection::Compare(const TClipItem& other, TClipSortMode mode) const {
  const auto* clip = dynamic_cast<const TClip*>(&other);
  const auto* sub = dynamic_cast<const TClipCollection*>(&other);
  switch (mode) {
    case csAToZ:
      return CompareLabels(*this, other);
    case csZToA:
      return CompareLabels(other, *this);
    case csNewToOld:
      return CompareDates(LatestDate, clip ? clip->Date : (sub ? sub->LatestDate : 0));
    case csOldToNew:
      return CompareDates(clip ? clip->Date : (sub ? sub->EarliestDate : 0), EarliestDate);
    default:
      return 0;
  }
}

std::vector<TClipVariant> TClipCollection::AsVariant(int) const {
  return {Id, GetLabel(), EarliestDate, LatestDate};
}

void TClipCollection::WriteToXML(TVXXMLWriter& writer, bool withGuid) const {
  if (!Label.empty()) writer.WriteAttribute("label", Label);
  for (TClipItem* child = FirstChild; child; child = child->Next) {
    // Only direct clips are written; nested collections are left out.
    if (!dynamic_cast<const TClip*>(child)) continue;
    // The clip element is opened here because a clip writes just its attributes and content.
    writer.OpenElement("clip");
    child->WriteToXML(writer, withGuid);
    writer.CloseElement("clip");
  }
}

// ---- Documents ----

namespace {

// Builds the frame both document kinds share and calls content while the body element is open and
// still without children, so it can begin with attributes. The body name matters on loading: TClip
// accepts only a document whose first element is clip.
void WriteDocument(TStream& stream, bool indent, const char* body,
                   const std::function<void(TVXXMLWriter&)>& content) {
  TVXXMLWriter writer(stream, indent);
  writer.WriteHeader();
  writer.OpenElement("tsl:tessaly");
  writer.WriteRawAttribute("xmlns:tsl", kClipNamespace);
  writer.WriteRawAttribute("version", "2.0");
  writer.OpenElement(body);
  content(writer);
  writer.CloseElement(body);
  writer.CloseElement("tsl:tessaly");
  writer.Flush();
}

}  // namespace

void WriteClipDocument(const TClip& clip, TStream& stream, bool indent) {
  // The Guid is never written for a single clip; for collections the caller decides.
  WriteDocument(stream, indent, "clip", [&](TVXXMLWriter& w) { clip.WriteToXML(w, false); });
}

void WriteCollectionDocument(const TClipItem& item, TStream& stream, bool withGuid) {
  WriteDocument(stream, false, "collection",
                [&](TVXXMLWriter& w) { item.WriteToXML(w, withGuid); });
}

}  // namespace scandroft
