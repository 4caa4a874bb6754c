// Clips of the clipboard tool: a piece of text, column text, bytes, text to
// put around a selection, or text copied from a web page, with its label,
// type and date. The tool puts one on the clipboard as clip XML; the editor
// pastes it by kind and makes clips from what other programs placed.
//
// Clip XML:
//   <?xml ...?><tsl:tessaly xmlns:tsl="urn:x-tessaly:clip" version="2.0">
//     <clip kind="text" label=".." tlytype=".." date=".." indent="1">
//       <text>..</text> | <bytes>HEX</bytes> | <before/><after/> | <text/><url/>
//       <guid>..</guid>
//     </clip>
//   </tsl:tessaly>
// An older binary layout (length-prefixed strings) is still read on request.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/datetime.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class TStream;
class TVXEditorData;
class TVXXMLWriter;
class TClipCollection;

// Raised for a clip document that is not one, or one made by a newer tool.
class EClipError : public Exception {
 public:
  using Exception::Exception;
};

enum TClipKind : std::uint8_t {
  ckText = 0,
  ckRectangular = 1,
  ckBinary = 2,
  ckBeforeAfter = 3,
  ckWebText = 4,
};

enum TClipSortMode : std::uint8_t {
  csParent = 0,
  csNone = 1,
  csAToZ = 2,
  csZToA = 3,
  csAToZType = 4,
  csZToAType = 5,
  csNewToOld = 6,
  csOldToNew = 7,
};

// The XML names of the kinds and of the sort modes, by value.
extern const char* const ClipKindNames[5];
extern const char* const ClipSortModeNames[8];
// The namespace written in "xmlns:tsl".
inline constexpr const char* kClipNamespace = "urn:x-tessaly:clip";

inline constexpr const char* kClipNotACollection = "The file is not an Tessaly Collection file";
inline constexpr const char* kClipTooNew =
    "The Tessaly Collection was created with a more recent version of Tessaly.  Please "
    "upgrade your copy of Tessaly.";
inline constexpr const char* kNewClipLabel = "New clip";

// The kind of a name, compared exactly; any other name raises the XML
// reader's invalid-value error.
TClipKind ClipKindFromName(AnsiStringView name);

// The id the next item gets; program-wide, from 256.
std::uint32_t NextClipIdValue();

// One element of a variant array of AsVariant.
using TClipVariant = std::variant<std::monostate, std::uint32_t, std::int32_t, WideString,
                                  AnsiString, TDateTime>;

class TClipItem {
 public:
  virtual ~TClipItem();
  TClipItem(const TClipItem&) = delete;
  TClipItem& operator=(const TClipItem&) = delete;

  TClipItem* Previous = nullptr;
  TClipItem* Next = nullptr;
  TClipCollection* Parent = nullptr;
  std::uint32_t Id = 0;

  virtual void Assign(const TClipItem& source) = 0;
  // strict: unknown attributes and children and a version other than 2.0
  // are errors. allowOldLayout: a stream that holds no XML declaration is
  // read in the older binary layout.
  virtual void LoadFromStream(TStream& stream, bool strict, bool allowOldLayout) = 0;
  virtual AnsiString GetLabel() const = 0;
  virtual std::unique_ptr<TClipItem> CreateCopy(TClipItem* previous,
                                                TClipCollection* parent) const = 0;
  virtual std::unique_ptr<TClipItem> CreateCopyWithId(TClipItem* previous,
                                                      TClipCollection* parent) const = 0;
  // -1, 0 or 1.
  virtual int Compare(const TClipItem& other, TClipSortMode mode) const = 0;
  virtual void Release();
  virtual std::vector<TClipVariant> AsVariant(int version) const = 0;
  virtual void WriteToXML(TVXXMLWriter& writer, bool withGuid) const = 0;

 protected:
  // A new id from the counter, linked after previous or as parent's first child.
  TClipItem(TClipItem* previous, TClipCollection* parent);
  TClipItem(TClipItem* previous, TClipCollection* parent, std::uint32_t id);

 private:
  void Link(TClipItem* previous, TClipCollection* parent);
};

class TClip : public TClipItem {
 public:
  TClip(TClipItem* previous = nullptr, TClipCollection* parent = nullptr)
      : TClipItem(previous, parent) {}
  TClip(TClipItem* previous, TClipCollection* parent, std::uint32_t id)
      : TClipItem(previous, parent, id) {}
  // Text: the data's whole decoded text; the date now.
  static std::unique_ptr<TClip> CreateFromData(TClipItem* previous, TClipKind kind,
                                               TVXEditorData& data, TClipCollection* parent);
  static std::unique_ptr<TClip> CreateFromText(TClipItem* previous, TClipKind kind,
                                               WideStringView text, TClipCollection* parent);

  TDateTime Date = 0;
  TClipKind Kind = ckText;
  WideString Label;
  WideString ClipType;
  WideString Text;
  WideString Before;
  WideString After;
  WideString Guid;
  AnsiString Bytes;
  AnsiString URL;
  bool Indent = false;

  // Everything but Id and Guid.
  void Assign(const TClipItem& source) override;
  void LoadFromStream(TStream& stream, bool strict, bool allowOldLayout) override;
  AnsiString GetLabel() const override;
  std::unique_ptr<TClipItem> CreateCopy(TClipItem* previous,
                                        TClipCollection* parent) const override;
  std::unique_ptr<TClipItem> CreateCopyWithId(TClipItem* previous,
                                              TClipCollection* parent) const override;
  int Compare(const TClipItem& other, TClipSortMode mode) const override;
  // Id, kind code, indent, label, type, text, URL and (unless version 1)
  // the date.
  std::vector<TClipVariant> AsVariant(int version) const override;
  // The attributes and children of an open "clip" element.
  void WriteToXML(TVXXMLWriter& writer, bool withGuid) const override;
  virtual void Touch(bool yes);

  void SetDate(TDateTime date);
  // The label made from the content: hex of up to 20 bytes, or up to 40
  // characters of text without control characters.
  AnsiString LabelFromContent() const;
  // The text a paste as plain text gives: hex digits for bytes, before and
  // after joined for the surrounding kind.
  WideString ContentText() const;
  // The sum of the lengths of text, before and after.
  std::int64_t ContentLength() const;

 private:
  void LoadXML(class TVXXMLReader& reader, bool strict);
  void LoadOldLayout(TStream& stream);
};

// A parent of clips: its children in a chain and the span of their dates.
// Nothing in the program builds collections; they exist for the links and
// the orderings.
class TClipCollection : public TClipItem {
 public:
  TClipCollection(TClipItem* previous = nullptr, TClipCollection* parent = nullptr)
      : TClipItem(previous, parent) {}
  ~TClipCollection() override;

  TClipItem* FirstChild = nullptr;
  TDateTime EarliestDate = 0;
  TDateTime LatestDate = 0;
  WideString Label;

  // Earliest and latest from the children's dates, then the parent's.
  void RefreshDates();

  void Assign(const TClipItem& source) override;
  void LoadFromStream(TStream& stream, bool strict, bool allowOldLayout) override;
  AnsiString GetLabel() const override;
  std::unique_ptr<TClipItem> CreateCopy(TClipItem* previous,
                                        TClipCollection* parent) const override;
  std::unique_ptr<TClipItem> CreateCopyWithId(TClipItem* previous,
                                              TClipCollection* parent) const override;
  int Compare(const TClipItem& other, TClipSortMode mode) const override;
  std::vector<TClipVariant> AsVariant(int version) const override;
  // Each child clip as a "clip" element.
  void WriteToXML(TVXXMLWriter& writer, bool withGuid) const override;
};

// The whole clip document; the clipboard writes it unindented.
void WriteClipDocument(const TClip& clip, TStream& stream, bool indent);
// The document with a "collection" body into which item writes itself.
void WriteCollectionDocument(const TClipItem& item, TStream& stream, bool withGuid);

}  // namespace scandroft
