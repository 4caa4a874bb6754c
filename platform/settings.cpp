/*
 * Turns INI text into an in-memory store of sections and back, and layers typed values over plain
 * strings. The constructor reads the whole file and hands it to SetText; later reads and writes
 * touch only the vectors and their folded-name indexes, until UpdateFile sends ToText back to
 * disk. Vector order is file order, and each index maps a folded name to a position, so the two
 * must change together. Typed readers all go through ReadString and fall back when the text does
 * not parse. FKeepBadCopy links loading to saving: while it is set, a damaged file must be copied
 * before it is replaced.
 */
#include "platform/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/streams.h"
#include "platform/strings.h"

namespace scandroft {

namespace {

// ASCII-only folding: names are program-defined keys, and non-ASCII names
// compare exactly.
std::string Fold(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

// Strips blanks and tabs only. A carriage return is not touched, which is why SetText removes it
// before trimming.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  std::size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

const char kHex[] = "0123456789ABCDEF";

void AppendHexEscape(std::string& out, unsigned char c) {
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// Returns -1 for a character that is not a hex digit, so callers can test and convert in one step.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts an optional sign, an optional "$" or "0x", then digits up to the end of the text; value
// is assigned only on success. For int, "-$10" gives -16, while "12a", "0x" and "2147483648" are
// refused.
template <typename T>
bool ParseInteger(const std::string& text, T& value) {
  std::string s = Trim(text);
  bool negative = false;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  using U = std::make_unsigned_t<T>;
  // Parsed as unsigned, so from_chars takes no sign of its own and "--5" fails.
  U magnitude;
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), magnitude, base);
  // Both tests are needed: ec catches missing digits and overflow, end catches trailing
  // characters.
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  if (base == 16 && !negative) {
    value = static_cast<T>(magnitude);  // "$FFFFFFFF" is -1, as written by a hex dump
    return true;
  }
  // The negative range reaches one further than the positive: for a 32-bit int, "-2147483648"
  // passes with magnitude 2147483648, which the unsigned subtraction below turns into the minimum
  // without signed overflow.
  const U limit = negative ? U(std::numeric_limits<T>::max()) + 1 : U(std::numeric_limits<T>::max());
  if (magnitude > limit) return false;
  value = negative ? static_cast<T>(U(0) - magnitude) : static_cast<T>(magnitude);
  return true;
}

}  // namespace

// ---- escaping -------------------------------------------------------------

std::string EscapeIniText(const std::string& text, bool isName) {
  // Works byte by byte so that SetText, which trims, splits and then unescapes, gets the same
  // bytes back. The name " a=b " becomes "\x20a\x3Db\x20"; as a value it keeps its "=", because
  // only the first one on a line splits.
  std::string out;
  out.reserve(text.size() + 8);
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // Valid UTF-8 sequences are copied whole and stay readable in the file; a byte that starts
      // none is escaped alone, and scanning resumes at the next byte.
      std::size_t len = Utf8SequenceLength(std::string_view(text).substr(i));
      if (len == 0) {
        AppendHexEscape(out, c);
        ++i;
      } else {
        out.append(text, i, len);
        i += len;
      }
      continue;
    }
    // Names need more escapes than values: "=" would end a key early, "]" would end a header
    // early, and a leading "[", ";" or "#" would make the line a header or a comment.
    const bool edge = i == 0 || i + 1 == n;
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20 || c == 0x7F) AppendHexEscape(out, c);
    else if (c == ' ' && edge) AppendHexEscape(out, c);  // blanks at the ends survive trimming
    else if (isName && (c == '=' || c == ']')) AppendHexEscape(out, c);
    else if (isName && i == 0 && (c == '[' || c == ';' || c == '#')) AppendHexEscape(out, c);
    else out += static_cast<char>(c);
    ++i;
  }
  return out;
}

// Reverses EscapeIniText in one pass, so the output of one escape is never read as the start of
// another: "\\n" gives a backslash and an "n", not a newline.
std::string UnescapeIniText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash that ends the text has nothing to escape and is kept.
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char e = text[i + 1];
    if (e == '\\') out += '\\';
    else if (e == 'n') out += '\n';
    else if (e == 'r') out += '\r';
    else if (e == 't') out += '\t';
    else if (e == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 && HexValue(text[i + 3]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
      // Three here and one from the loop step over the four characters of "\x41".
      i += 3;
      continue;
    } else {
      // Only the backslash is emitted; the next character is handled by the next round, so "\d"
      // stays "\d".
      out += c;  // not an escape: a hand-written backslash stays
      continue;
    }
    ++i;
  }
  return out;
}

// ---- TCustomIniFile typed values ------------------------------------------

int TCustomIniFile::ReadInteger(const std::string& section, const std::string& key,
                                int defaultValue) const {
  // A missing key reads as an empty string, which ParseInteger refuses, so missing, malformed and
  // out-of-range values all give the default. v is read only after a successful parse.
  int v;
  return ParseInteger(ReadString(section, key, std::string()), v) ? v : defaultValue;
}

void TCustomIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

std::int64_t TCustomIniFile::ReadInt64(const std::string& section, const std::string& key,
                                       std::int64_t defaultValue) const {
  std::int64_t v;
  return ParseInteger(ReadString(section, key, std::string()), v) ? v : defaultValue;
}

void TCustomIniFile::WriteInt64(const std::string& section, const std::string& key, std::int64_t value) {
  WriteString(section, key, std::to_string(value));
}

bool TCustomIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  // Folded first, so "TRUE" and "Yes" match the lower-case words below; hex digits parse in either
  // case.
  std::string s = Fold(Trim(ReadString(section, key, std::string())));
  std::int64_t v;
  // Numbers are tried before words, so "2" and "-1" are true and "$0" is false.
  if (ParseInteger(s, v)) return v != 0;
  if (s == "true" || s == "yes" || s == "on") return true;
  if (s == "false" || s == "no" || s == "off") return false;
  return defaultValue;
}

void TCustomIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& section, const std::string& key,
                                 double defaultValue) const {
  std::string s = Trim(ReadString(section, key, std::string()));
  double v;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole trimmed text must be a number: "1.5 mm" and "1,5" give the default.
  return ec == std::errc() && end == s.data() + s.size() && !s.empty() ? v : defaultValue;
}

void TCustomIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  char buf[64];
  // to_chars without a precision writes the shortest exact form, which fits well within the
  // buffer.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  WriteString(section, key, ec == std::errc() ? std::string(buf, end) : std::string("0"));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& section, const std::string& key,
                                       TDateTime defaultValue) const {
  std::string s = Trim(ReadString(section, key, std::string()));
  TDateTime v;
  // The date forms go first; the text is tried as a plain number only when they do not match.
  if (TryIso8601ToDateTime(s, v)) return v;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars also accepts "inf" and "nan", which are no dates, so isfinite sends them to the
  // default.
  return ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(v) ? v
                                                                                            : defaultValue;
}

void TCustomIniFile::WriteDateTime(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value));
}

// All or nothing: an odd length or a single bad digit gives an empty result, never a partial one.
// "0AFF" gives the bytes 10 and 255. A missing key and a stored empty value look the same to the
// caller.
std::string TCustomIniFile::ReadBinary(const std::string& section, const std::string& key) const {
  std::string hex = Trim(ReadString(section, key, std::string()));
  if (hex.size() % 2) return std::string();
  std::string out(hex.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::string();
    out[i] = static_cast<char>(hi * 16 + lo);
  }
  return out;
}

void TCustomIniFile::WriteBinary(const std::string& section, const std::string& key, const std::string& bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // The unsigned type matters: a negative char would shift to a negative index into kHex.
  for (unsigned char c : bytes) {
    hex += kHex[c >> 4];
    hex += kHex[c & 15];
  }
  WriteString(section, key, hex);
}

std::size_t TCustomIniFile::ReadBinaryStream(const std::string& section, const std::string& key,
                                             TStream& value) const {
  // A missing or malformed value puts no bytes into the stream and returns 0.
  std::string bytes = ReadBinary(section, key);
  value.WriteBuffer(bytes.data(), bytes.size());
  return bytes.size();
}

void TCustomIniFile::WriteBinaryStream(const std::string& section, const std::string& key, TStream& value) {
  // Takes what lies between the stream's position and its end; a position at or past the end
  // stores an empty value.
  std::int64_t left = value.Size() - value.Position();
  std::string bytes(left > 0 ? static_cast<std::size_t>(left) : 0, '\0');
  value.ReadBuffer(bytes.data(), bytes.size());
  WriteBinary(section, key, bytes);
}

// ---- TMemIniFile ----------------------------------------------------------

TMemIniFile::TMemIniFile(std::string fileName) : TCustomIniFile(std::move(fileName)) {
  if (FileName().empty()) return;
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the type check below then
  // refuses it.
  int fd = open(KernelPath(FileName()).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // Only a missing file or folder counts as an empty store. Any other failure must raise, or a
    // later save would replace content that was never loaded.
    if (errno == ENOENT) return;
    throw ESettingsError("Cannot read the settings file \"%s\". %s", {FileName(), SysErrorMessage(errno)});
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close(fd);
    throw ESettingsError("Cannot read the settings file \"%s\". %s",
                         {FileName(), err == EISDIR ? SysErrorMessage(err) : std::string("Not a regular file")});
  }
  std::string text;
  try {
    // The descriptor remains ours to close: after the read, and in both handlers.
    THandleStream in(fd);
    std::int64_t size = in.Size();
    // Checked before the buffer is sized, so an oversized file costs no memory. The limit is 64
    // MiB, and a file of exactly that size still loads.
    if (size > (std::int64_t{64} << 20))
      throw ESettingsError("The settings file \"%s\" is too large (%d bytes)", {FileName(), size});
    text.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // Read may return fewer bytes than asked. When the file has shrunk since its size was taken,
    // the loop stops at the end and the text is cut to what arrived.
    while (got < text.size()) {
      std::size_t n = in.Read(text.data() + got, text.size() - got);
      if (n == 0) break;
      got += n;
    }
    text.resize(got);
  } catch (const ESettingsError&) {
    // Rethrown as it is, so the size message is not wrapped in a second one by the handler below.
    close(fd);
    throw;
  } catch (const Exception& e) {
    close(fd);
    throw ESettingsError("Cannot read the settings file \"%s\". %s", {FileName(), e.Message()});
  }
  close(fd);
  std::string bad = SetText(text);
  // SetText marks the store as changed, but content that was just loaded matches the file.
  FModified = false;
  if (bad.empty()) return;
  // Kept at once, so the message can say where; the next save must not
  // take the only copy of settings nobody could read.
  FKeepBadCopy = true;
  // A failed copy does not stop loading: the flag stays set, and UpdateFile tries again before it
  // replaces the file.
  try {
    FKeptCopy = KeepDamagedCopy(FileName(), text);
    FKeepBadCopy = false;
  } catch (const Exception&) {
  }
  FLoadError = FKeptCopy.empty()
                   ? Format("The settings file \"%s\" has lines that are not settings (%s); they were "
                            "skipped, and the file as it was is kept beside it when the settings are saved",
                            {FileName(), bad})
                   : Format("The settings file \"%s\" has lines that are not settings (%s); they were "
                            "skipped, and the file as it was is kept as \"%s\"",
                            {FileName(), bad, FKeptCopy});
}

// Tries ".bad", then ".bad-2" up to ".bad-999", and stops at the first name it can create or that
// already holds the same bytes.
std::string KeepDamagedCopy(const std::string& fileName, const std::string& content) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = fileName + ".bad" + (n == 1 ? std::string() : "-" + std::to_string(n));
    // O_EXCL makes the check and the creation one step, so an existing file or link of that name
    // is never opened for writing.
    const int fd = open(KernelPath(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      // Only a taken name is worth another try; a full disk or a missing permission would fail for
      // the next name too.
      if (errno != EEXIST) RaiseLastOSError(errno, "Cannot keep a copy of \"" + fileName + "\"");
      // A copy of the same damage is kept already (the last start's).
      struct stat st {};
      // The size is compared first, so a copy of other content is passed over without being read.
      // lstat keeps a symbolic link from counting as a kept copy.
      if (lstat(KernelPath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          st.st_size == static_cast<off_t>(content.size())) {
        std::string kept;
        try {
          TFileStream in(name, fmOpenRead);
          kept.resize(content.size());
          kept.resize(in.Read(kept.data(), kept.size()));
        } catch (const Exception&) {
          // A copy that cannot be read cannot be compared, so the next name is tried.
          continue;
        }
        if (kept == content) return name;
      }
      continue;
    }
    bool ok = true;
    // write may take only part of the data, so it is repeated from where it stopped.
    for (std::size_t done = 0; ok && done < content.size();) {
      const ssize_t w = write(fd, content.data() + done, content.size() - done);
      ok = w > 0;
      if (ok) done += static_cast<std::size_t>(w);
    }
    // Flushed before success is reported, because the caller may replace the original once this
    // returns.
    ok = ok && fsync(fd) == 0;
    // Saved here because close and unlink may change errno.
    const int err = errno;
    close(fd);
    if (!ok) {
      // A partial file is removed so that it neither takes up the name nor passes for a full copy.
      unlink(KernelPath(name).c_str());
      RaiseLastOSError(err, "Cannot keep a copy of \"" + fileName + "\"");
    }
    return name;
  }
  throw ESettingsError("No free name to keep a copy of \"%s\"", {fileName});
}

std::string TMemIniFile::SetText(const std::string& text) {
  Clear();
  std::string badLines;
  int badCount = 0;
  // Points into FSections, whose growth can move the elements, so it is set again after each
  // push_back.
  Section* current = nullptr;
  std::size_t lineNo = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Trim(line);
    // Comments and blank lines are not stored, so a save writes the file without them.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    bool ok = false;
    if (line[0] == '[') {
      // The first "]" closes the header and the rest of the line is ignored. Without one, the line
      // is reported and current stays as it was.
      std::size_t close = line.find(']');
      if (close != std::string::npos) {
        // Trimmed before unescaping, here and for keys and values; the other order would strip
        // blanks that were escaped to be kept.
        std::string name = UnescapeIniText(Trim(line.substr(1, close - 1)));
        // A repeated header continues the section already there, so its keys are merged under the
        // first spelling.
        current = Find(name);
        if (!current) {
          FSectionIndex[Fold(name)] = FSections.size();
          FSections.push_back(Section{name, {}, {}});
          current = &FSections.back();
        }
        ok = true;
      }
    } else if (current) {
      // Splits at the first "=": "a=b=c" is key a with value "b=c". A key line before any header
      // has no section and is reported.
      std::size_t eq = line.find('=');
      if (eq != std::string::npos) {
        std::string key = UnescapeIniText(Trim(line.substr(0, eq)));
        std::string folded = Fold(key);
        if (!current->Index.count(folded)) {  // the first of duplicates holds
          current->Index[folded] = current->Values.size();
          current->Values.emplace_back(std::move(key), UnescapeIniText(Trim(line.substr(eq + 1))));
        }
        ok = true;
      }
    }
    if (!ok) {
      // Lists the first five line numbers and then one ", ...", so a badly damaged file still
      // gives a short message.
      if (++badCount <= 5) badLines += (badLines.empty() ? "line " : ", ") + std::to_string(lineNo);
      else if (badCount == 6) badLines += ", ...";
    }
  }
  FModified = true;
  return badLines;
}

// Writes sections and keys in stored order, with a blank line between sections that SetText skips.
// A section without keys still gets its header.
std::string TMemIniFile::ToText() const {
  std::string out;
  for (const auto& s : FSections) {
    if (!out.empty()) out += '\n';
    out += '[' + EscapeIniText(s.Name, true) + "]\n";
    for (const auto& [key, value] : s.Values)
      out += EscapeIniText(key, true) + '=' + EscapeIniText(value, false) + '\n';
  }
  return out;
}

// Empties the list and its index together. FKeepBadCopy stays as it is, so a copy still owed is
// made at the next save.
void TMemIniFile::Clear() {
  FSections.clear();
  FSectionIndex.clear();
  FModified = true;
}

// The pointer holds only until a section is added or erased.
TMemIniFile::Section* TMemIniFile::Find(const std::string& section) {
  auto it = FSectionIndex.find(Fold(section));
  return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

const TMemIniFile::Section* TMemIniFile::Find(const std::string& section) const {
  auto it = FSectionIndex.find(Fold(section));
  return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

// Needed after an erase, which shifts every later value down by one.
void TMemIniFile::Reindex(Section& s) {
  s.Index.clear();
  for (std::size_t i = 0; i < s.Values.size(); ++i) s.Index[Fold(s.Values[i].first)] = i;
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  const Section* s = Find(section);
  if (!s) return defaultValue;
  auto it = s->Index.find(Fold(key));
  // A key stored with an empty value returns that empty string, not the default.
  return it == s->Index.end() ? defaultValue : s->Values[it->second].second;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  Section* s = Find(section);
  if (!s) {
    // The size before push_back is the position the new section will get; the same order is used
    // for a new key below.
    FSectionIndex[Fold(section)] = FSections.size();
    FSections.push_back(Section{section, {}, {}});
    s = &FSections.back();
  }
  std::string folded = Fold(key);
  auto it = s->Index.find(folded);
  if (it != s->Index.end()) {
    // Writing the value already stored leaves the store unmodified. An existing key keeps its
    // spelling and its place.
    if (s->Values[it->second].second == value) return;
    s->Values[it->second].second = value;
  } else {
    s->Index[folded] = s->Values.size();
    s->Values.emplace_back(key, value);
  }
  FModified = true;
}

std::vector<std::string> TMemIniFile::ReadSection(const std::string& section) const {
  std::vector<std::string> keys;
  if (const Section* s = Find(section))
    for (const auto& kv : s->Values) keys.push_back(kv.first);
  return keys;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const auto& s : FSections) names.push_back(s.Name);
  return names;
}

std::vector<std::pair<std::string, std::string>> TMemIniFile::ReadSectionValues(
    const std::string& section) const {
  const Section* s = Find(section);
  return s ? s->Values : std::vector<std::pair<std::string, std::string>>();
}

void TMemIniFile::EraseSection(const std::string& section) {
  auto it = FSectionIndex.find(Fold(section));
  if (it == FSectionIndex.end()) return;
  FSections.erase(FSections.begin() + static_cast<std::ptrdiff_t>(it->second));
  // Sections after the erased one have moved down, so the whole index is rebuilt.
  FSectionIndex.clear();
  for (std::size_t i = 0; i < FSections.size(); ++i) FSectionIndex[Fold(FSections[i].Name)] = i;
  FModified = true;
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& key) {
  Section* s = Find(section);
  if (!s) return;
  auto it = s->Index.find(Fold(key));
  if (it == s->Index.end()) return;
  // The section remains after its last key is gone, and SectionExists still finds it.
  s->Values.erase(s->Values.begin() + static_cast<std::ptrdiff_t>(it->second));
  Reindex(*s);
  FModified = true;
}

bool TMemIniFile::ValueExists(const std::string& section, const std::string& key) const {
  const Section* s = Find(section);
  return s && s->Index.count(Fold(key));
}

bool TMemIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

// The order matters: folder, link check, copy of a damaged file, then the write. A failure at one
// step leaves the later ones undone, and FModified is cleared only at the end. The file is written
// whether or not anything changed.
void TMemIniFile::UpdateFile() {
  if (FileName().empty()) return;
  try {
    std::string dir = ExtractFileDir(FileName());
    if (!dir.empty() && !DirectoryExists(dir) && !ForceDirectories(dir))
      RaiseLastOSError(errno, "Cannot create the folder \"" + dir + "\"");
    // Never written through: a link here may name anyone's file.
    std::string name;
    const int parent = OpenParentHandle(FileName(), name);
    const bool link = IsLinkAt(parent, name);
    // Closed before the throw, so the refusal does not leak the handle.
    close(parent);
    if (link) throw EWriteError("\"" + FileName() + "\" is a symbolic link");
    // The damaged file goes only once a copy of it is kept.
    if (FKeepBadCopy && FileExists(FileName())) {
      // Read again from disk, since the constructor does not keep the text. If the copy fails, the
      // exception skips the write and the damaged file stays.
      TFileStream in(FileName(), fmOpenRead);
      std::string text(static_cast<std::size_t>(in.Size()), '\0');
      text.resize(in.Read(text.data(), text.size()));
      FKeptCopy = KeepDamagedCopy(FileName(), text);
    }
    FKeepBadCopy = false;
    AtomicWriteNoLink(FileName(), ToText());
  } catch (const Exception& e) {
    throw ESettingsError("Cannot save the settings to \"%s\". %s", {FileName(), e.Message()});
  }
  FModified = false;
}

}  // namespace scandroft
