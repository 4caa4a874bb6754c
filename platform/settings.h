// The settings store: sections of keys with string values, kept in an INI
// file.
//
// TCustomIniFile is the interface the program's settings code is written
// against: string primitives plus typed reads and writes built on them.
// TMemIniFile holds the whole file in memory; changes reach the disk only
// through UpdateFile, which writes the file atomically (platform/files.h:
// exclusive temporary file, fsync, mode bits kept, rename), so a crash
// mid-write leaves the old file or the new one, never a truncated file.
//
// Section and key names compare case-insensitively (ASCII letters); their
// spelling is kept as first written. Values are any byte strings: newlines,
// NUL, "=", "[", ";", quotes, leading and trailing blanks and bytes that are
// not UTF-8 are escaped in the file ("\n", "\x00", ...) and read back
// exactly; names are escaped the same way.
//
// Not thread-safe: one thread (the main thread) owns a store.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"

namespace scandroft {

class TStream;

class TCustomIniFile {
 public:
  explicit TCustomIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }

  // ---- primitives ----
  virtual std::string ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const = 0;
  virtual void WriteString(const std::string& section, const std::string& key,
                           const std::string& value) = 0;
  // The keys of a section, in file order (empty when there is none).
  virtual std::vector<std::string> ReadSection(const std::string& section) const = 0;
  // The sections, in file order.
  virtual std::vector<std::string> ReadSections() const = 0;
  // The keys of a section with their values, in file order.
  virtual std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      const std::string& section) const = 0;
  virtual void EraseSection(const std::string& section) = 0;
  virtual void DeleteKey(const std::string& section, const std::string& key) = 0;
  // Saves the changes; raises ESettingsError naming the file on failure.
  virtual void UpdateFile() = 0;
  virtual bool ValueExists(const std::string& section, const std::string& key) const = 0;
  virtual bool SectionExists(const std::string& section) const = 0;

  // ---- typed values, stored as text ----
  // Integers: decimal, or hexadecimal with "$" or "0x"; anything else reads
  // as the default.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  void WriteInteger(const std::string& section, const std::string& key, int value);
  std::int64_t ReadInt64(const std::string& section, const std::string& key,
                         std::int64_t defaultValue) const;
  void WriteInt64(const std::string& section, const std::string& key, std::int64_t value);
  // Written "1"/"0"; read: any integer (non-zero is true), or true/false,
  // yes/no, on/off.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // With "." whatever the locale; written in the shortest form that reads
  // back exactly.
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;
  void WriteFloat(const std::string& section, const std::string& key, double value);
  // Written "yyyy-mm-dd hh:nn:ss.zzz" (local time); read from that form,
  // the ISO forms of TryIso8601ToDateTime, or a plain day count.
  TDateTime ReadDateTime(const std::string& section, const std::string& key,
                         TDateTime defaultValue) const;
  void WriteDateTime(const std::string& section, const std::string& key, TDateTime value);
  // Raw bytes, written as hexadecimal digits; a value that is not even hex
  // reads as empty.
  std::string ReadBinary(const std::string& section, const std::string& key) const;
  void WriteBinary(const std::string& section, const std::string& key, const std::string& bytes);
  // The same from and into a stream (from its position); returns the bytes
  // read into it.
  std::size_t ReadBinaryStream(const std::string& section, const std::string& key,
                               TStream& value) const;
  void WriteBinaryStream(const std::string& section, const std::string& key, TStream& value);

 private:
  std::string FFileName;
};

// The settings store over one INI file, held in memory.
class TMemIniFile : public TCustomIniFile {
 public:
  // Loads fileName when it exists (a missing file is an empty store). A
  // file that exists but cannot be read raises ESettingsError (a later
  // UpdateFile would otherwise replace settings never seen). Lines that are
  // not settings are skipped and reported by LoadError(), and the file as it
  // was is kept at once by KeepDamagedCopy (KeptCopy() names it); when that
  // fails, the next UpdateFile keeps it first (and fails when it cannot).
  // An empty fileName makes a store that lives in memory only.
  explicit TMemIniFile(std::string fileName);

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const override;
  void WriteString(const std::string& section, const std::string& key,
                   const std::string& value) override;
  std::vector<std::string> ReadSection(const std::string& section) const override;
  std::vector<std::string> ReadSections() const override;
  std::vector<std::pair<std::string, std::string>> ReadSectionValues(
      const std::string& section) const override;
  void EraseSection(const std::string& section) override;
  void DeleteKey(const std::string& section, const std::string& key) override;
  // Creates the file's folder when missing. Does nothing for a store without
  // a file name.
  void UpdateFile() override;
  bool ValueExists(const std::string& section, const std::string& key) const override;
  bool SectionExists(const std::string& section) const override;

  // Empty when the file loaded cleanly; else which lines were skipped and
  // where the file as it was is kept.
  const std::string& LoadError() const { return FLoadError; }
  // The copy of the damaged file (empty when it loaded cleanly or no copy
  // could be kept yet).
  const std::string& KeptCopy() const { return FKeptCopy; }
  // Changed since loaded or saved.
  bool Modified() const { return FModified; }
  void Clear();
  // The file's text as UpdateFile writes it.
  std::string ToText() const;
  // Replaces the content with the parsed text (skipped lines reported by
  // the result, empty when none).
  std::string SetText(const std::string& text);

 private:
  struct Section {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Values;
    std::map<std::string, std::size_t> Index;  // folded key -> position
  };
  Section* Find(const std::string& section);
  const Section* Find(const std::string& section) const;
  void Reindex(Section& s);

  std::vector<Section> FSections;
  std::map<std::string, std::size_t> FSectionIndex;  // folded name -> position
  std::string FLoadError;
  std::string FKeptCopy;
  bool FKeepBadCopy = false;
  bool FModified = false;
};

// Keeps content (a damaged settings file's bytes) beside fileName under
// the first free name of "<fileName>.bad", "<fileName>.bad-2", ... (mode
// 0600), never over another file; a copy there with the same bytes is used
// again, so a damaged file read at every start is kept once. Returns the
// name; raises EOSError / ESettingsError when nothing can be kept.
std::string KeepDamagedCopy(const std::string& fileName, const std::string& content);

// Escaping of names and values in the file (exposed for tests and tools).
std::string EscapeIniText(const std::string& text, bool isName);
std::string UnescapeIniText(const std::string& text);

}  // namespace scandroft
