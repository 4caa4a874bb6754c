// Document properties of compound files: the "SummaryInformation" property
// set (title, subject, author, …) of Word and Excel files, and for
// workbooks the "DocumentSummaryInformation" set (category, company, …).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/datetime.h"
#include "platform/strings.h"

namespace scandroft {

class TCompoundFile;

// The standard properties of the "SummaryInformation" set.
class TSummaryProperties {
 public:
  WideString AppName, Author, Comments, Keywords, LastAuthor, RevNumber, Subject, Template, Title;
  std::int32_t CharCount = 0, PageCount = 0, WordCount = 0;
  // Minutes spent editing.
  std::int32_t EditTime = 0;
  // Local times; 0 where the file gives none.
  TDateTime Created = 0, LastPrinted = 0, LastSaved = 0;

  virtual ~TSummaryProperties() = default;
  virtual void Clear() { *this = TSummaryProperties(); }
  // Reads the compound file's property sets; a damaged or missing set
  // leaves its properties empty and raises nothing.
  virtual void ReadFrom(const TCompoundFile& file);

  // Every property that is set, one "Name: value" line each.
  virtual WideString Text() const;
};

class TQDWordSummaryInformation : public TSummaryProperties {
 public:
  void Assign(const TQDWordSummaryInformation& source) { *this = source; }
};

class TQDISummaryInformation : public TSummaryProperties {
 public:
  WideString Category, PresentationTarget, Manager, Company;
  std::int32_t ByteCount = 0, LineCount = 0, ParagraphCount = 0, SlideCount = 0, NoteCount = 0,
               HiddenSlideCount = 0, MMClipCount = 0, CharCount2 = 0;

  void Assign(const TQDISummaryInformation& source) { *this = source; }
  void Clear() override { *this = TQDISummaryInformation(); }
  void ReadFrom(const TCompoundFile& file) override;
  WideString Text() const override;
};

// The properties of the first section of a property set stream, handed
// to visit(id, value): integers, texts and times, decoded by the set's
// code page. Raises ECompoundFile for a stream whose offsets lie outside it.
struct TPropertyValue {
  enum TKind : std::uint8_t { pvInteger, pvText, pvTime } Kind = pvInteger;
  std::int32_t Integer = 0;
  WideString Text;
  std::uint64_t Time = 0;  // 100 ns units since 1601 (UTC), or a span
};
void ForEachProperty(std::string_view stream,
                     const std::function<void(std::uint32_t id, const TPropertyValue& value)>& visit);

}  // namespace scandroft
