/*
 * Turns server replies into rows of offers and applies the user's choices to the scheme folder. A
 * reply is split into lines, and its first line together with the kind of request decides how the
 * rest is read. FOffers and FStatus run in parallel, one entry per row, and are filled and cleared
 * together. Installing and updating write the file at once, while uninstalling only marks a name
 * in DeleteList until Hide deletes it. Show clears rows and flags but keeps the marks, and a list
 * has to be taken in before a row can be used.
 */
#include "ui/download/scheme_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/schemes/cscs_parser.h"
#include "foundations/unicode/code_pages.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/http_interface.h"
#include "platform/nofollow_folders.h"
#include "platform/settings.h"
#include "platform/streams.h"
#include "platform/strings.h"
#include "ui/prefs/proxy_settings.h"

namespace scandroft {

namespace {

constexpr char kServer[] = "The Internet server managing the list of custom syntax coloring schemes";
// Lines per offer in a list reply; ParseList reads offsets 0 to 10 of each record.
constexpr std::size_t kRecordLines = 11;
constexpr std::size_t kShownCharacters = 500;

// Lines split at CR LF, LF or CR; a break at the very end opens no line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // Steps over the LF of a CR LF pair, which would otherwise add an empty line: "a\r\nb" gives
    // just "a" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// When from is at or past the end, the result is empty.
std::string JoinLines(const std::vector<std::string>& lines, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (i > from) text += "\r\n";
    text += lines[i];
  }
  return text;
}

// Server texts as UTF-8: as they are when they are UTF-8, else read as
// Windows-1252.
std::string AsUtf8(const std::string& bytes) {
  if (IsValidUtf8(bytes)) return bytes;
  const WideChar* table = CodePageToUnicode(dfWin1252);
  WideString wide;
  wide.reserve(bytes.size());
  // Without a table each byte becomes the character of the same number, so the text can still be
  // shown.
  for (unsigned char b : bytes) wide.push_back(table ? table[b] : static_cast<WideChar>(b));
  return WideToUtf8(wide);
}

// The first count characters of UTF-8 text.
std::string FirstCharacters(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) {
    std::size_t length = Utf8SequenceLength(std::string_view(text).substr(at));
    // Moves on by at least one byte, so a length of 0 cannot stall the loop; the min below covers
    // a last sequence that is cut short.
    at += std::max<std::size_t>(length, 1);
  }
  return text.substr(0, std::min(at, text.size()));
}

// A count or id line: decimal digits only (blanks around allowed), within
// 0 .. limit.
bool ReadNumber(const std::string& line, std::int64_t limit, std::int64_t& value) {
  std::size_t first = line.find_first_not_of(" \t");
  std::size_t last = line.find_last_not_of(" \t");
  // At most ten digits keep strtoll well inside 64 bits, and with no sign accepted the value is
  // never negative.
  if (first == std::string::npos || last - first + 1 > 10) return false;
  for (std::size_t i = first; i <= last; ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  value = std::strtoll(line.substr(first, last - first + 1).c_str(), nullptr, 10);
  return value <= limit;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains from is not
  // replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

bool ParseList(const std::vector<std::string>& lines, std::vector<TSchemeOffer>& offers) {
  std::int64_t skipped = 0, count = 0;
  if (lines.size() < 2 || !ReadNumber(lines[1], static_cast<std::int64_t>(lines.size()), skipped))
    return false;
  std::size_t at = 2 + static_cast<std::size_t>(skipped);
  if (at >= lines.size() || !ReadNumber(lines[at], static_cast<std::int64_t>(lines.size()), count))
    return false;
  ++at;
  // Checked once for all records, which makes every index up to at + 10 below valid. A count of 0
  // passes and gives an empty list; lines after the last record are ignored.
  if (lines.size() - at < static_cast<std::size_t>(count) * kRecordLines) return false;
  for (std::int64_t k = 0; k < count; ++k, at += kRecordLines) {
    TSchemeOffer offer;
    std::int64_t id = 0;
    if (!ReadNumber(lines[at], 0x7FFFFFFF, id)) return false;
    offer.Id = static_cast<std::int32_t>(id);
    offer.Caption = lines[at + 1];
    offer.SubItems = {lines[at + 2], lines[at + 3], lines[at + 8], lines[at + 9]};
    offer.AuthorSite = lines[at + 4];
    offer.AuthorMail = lines[at + 5];
    offer.TypeSite = lines[at + 6];
    offer.FileName = lines[at + 7];
    // One unacceptable name rejects the whole list, not just its own record.
    if (!IsAcceptableSchemeFileName(offer.FileName)) return false;
    // Comes last because the description is built from the author and site fields filled in above.
    offer.Description = DescribeOffer(offer, lines[at + 10]);
    offers.push_back(std::move(offer));
  }
  return true;
}

}  // namespace

bool IsAcceptableSchemeFileName(const std::string& name) {
  static const std::string kExtension = ".vxcscs";
  if (name.size() <= kExtension.size() || name[0] == '.') return false;
  // The name is later appended to the scheme folder's path, so a separator could lead out of that
  // folder. Reading bytes as unsigned lets the non-ASCII bytes of UTF-8 names pass the control
  // character test.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
  for (std::size_t i = 0; i < kExtension.size(); ++i) {
    char c = name[name.size() - kExtension.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExtension[i]) return false;
  }
  return true;
}

std::string DescribeOffer(const TSchemeOffer& offer, const std::string& description) {
  std::string text = "Author: " + offer.SubItems[1] + "\r\n";
  if (!offer.AuthorSite.empty()) text += "Author's web site: " + offer.AuthorSite + "\r\n";
  if (!offer.AuthorMail.empty()) text += "Author's email address: " + offer.AuthorMail + "\r\n";
  if (!offer.TypeSite.empty()) text += "File type web site: " + offer.TypeSite + "\r\n";
  return text + "\r\n" + ReplaceAll(description, "§§§", "\r\n");
}

std::string NoAnswerMessage() { return std::string(kServer) + " did not return any answer."; }

std::string UnexpectedAnswerMessage(const std::string& body) {
  // Converted before it is shortened, so the limit counts characters and does not split a
  // multi-byte one.
  return std::string(kServer) + " returned an unexpected answer.\r\n\r\n" +
         FirstCharacters(AsUtf8(body), kShownCharacters);
}

std::string ConnectionFailedMessage(const std::string& error) {
  return std::string("Cannot connect to ") + "the Internet server managing the list of custom syntax "
         "coloring schemes.\r\nPlease make sure you are connected to the Internet.\r\nIf your Internet "
         "connection requires a proxy server, please click the Settings button to configure it.\r\n\r\n" +
         error;
}

std::string NoServerMessage() {
  return "No scheme server is set: enter its address as key \"ServerURL\" of section "
         "\"SchemeDownload\" in the settings.";
}

std::string ReadSchemeServerURL(const TCustomIniFile& settings) {
  return settings.ReadString("SchemeDownload", "ServerURL", "");
}

TSchemeReply ParseSchemeReply(const std::string& body, TSchemeRequest request) {
  TSchemeReply reply;
  const std::vector<std::string> lines = SplitLines(body);
  if (lines.empty()) {
    reply.Kind = rkEmpty;
    reply.Message = NoAnswerMessage();
    return reply;
  }
  const std::string& first = lines[0];
  if (first == "ERROR" || (request == srList && first == "666")) {
    reply.Kind = rkServerMessage;
    reply.Message = AsUtf8(JoinLines(lines, 1));
    return reply;
  }
  if (request == srList && first == "LIST") {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& line : lines) texts.push_back(AsUtf8(line));
    if (ParseList(texts, reply.Offers)) {
      reply.Kind = rkList;
      return reply;
    }
    // Drops the records read before the faulty one; the reply is then reported as unexpected.
    reply.Offers.clear();
  } else if (request != srList && first == "VXCSCS") {
    reply.Kind = rkScheme;
    // The keyword line is kept, as it is the first line of the scheme file itself.
    for (const auto& line : lines) reply.SchemeFile += line + "\r\n";
    return reply;
  }
  reply.Kind = rkUnexpected;
  reply.Message = UnexpectedAnswerMessage(body);
  return reply;
}

TSchemeDownload::TSchemeDownload(TCSCSList& schemes, TProxySettings& proxy)
    : FSchemes(schemes), FProxy(proxy) {}

void TSchemeDownload::Show() {
  SchemesInstalled = SchemesUpdated = SchemesDeleted = false;
  FOffers.clear();
  FStatus.clear();
}

void TSchemeDownload::Hide() {
  if (!DeleteList.empty()) {
    // Set even if no file can be deleted, so the refresh below still runs.
    SchemesDeleted = true;
    // DeleteList is public, so its names are checked again before they become paths to delete.
    for (auto name = DeleteList.rbegin(); name != DeleteList.rend(); ++name)
      if (IsAcceptableSchemeFileName(*name)) DeleteFile(FSchemes.Folder + *name);
    DeleteList.clear();
  }
  if (SchemesInstalled || SchemesUpdated || SchemesDeleted) FSchemes.Refresh();
}

// With the default codes a list request ends in "?1110+999+0+0", and installing the offer with Id
// 42 ends in "?1110+999+1+42"; an update has 2 in place of the 1.
std::string TSchemeDownload::RequestURL(TSchemeRequest request, int row) const {
  if (ServerURL.empty()) throw EHttpError(NoServerMessage());
  std::string query = std::to_string(QueryCode1) + "+" + std::to_string(QueryCode2) + "+";
  if (request == srList) return ServerURL + "?" + query + "0+0";
  CheckRow(row);
  return ServerURL + "?" + query + (request == srInstall ? "1+" : "2+") + std::to_string(FOffers[row].Id);
}

void TSchemeDownload::Prepare(IHttpClient& client) const {
  FProxy.ApplyTo(client);
  client.SetUserAgent(UserAgent);
}

std::string TSchemeDownload::TakeListReply(const std::string& body) {
  // Cleared before parsing, so a reply that is not a list leaves no rows of an earlier one behind.
  FOffers.clear();
  FStatus.clear();
  TSchemeReply reply = ParseSchemeReply(body, srList);
  if (reply.Kind != rkList) return reply.Message;
  FOffers = std::move(reply.Offers);
  // A marked scheme is still installed until Hide runs, so the lookup alone would show it as
  // present; the mark turns it into "no".
  for (const auto& offer : FOffers)
    FStatus.push_back(FSchemes.IndexOfFileName(offer.FileName) >= 0 && !IsMarked(offer.FileName) ? ssYes
                                                                                                    : ssNo);
  return {};
}

std::string TSchemeDownload::ListFailed(const std::string& error) {
  FOffers.clear();
  FStatus.clear();
  return ConnectionFailedMessage(error);
}

std::string TSchemeDownload::TakeSchemeReply(int row, TSchemeRequest request, const std::string& body) {
  CheckRow(row);
  TSchemeReply reply = ParseSchemeReply(body, request);
  if (reply.Kind != rkScheme) return reply.Message;
  const std::string& name = FOffers[row].FileName;
  try {
    // Loaded first: only a scheme ever reaches the folder.
    TMemoryStream stream;
    stream.WriteBuffer(reply.SchemeFile.data(), reply.SchemeFile.size());
    // Back to the start, so the parser reads what was just written.
    stream.SetPosition(0);
    // This parser serves only as a trial; what gets stored is the reply's text, not anything the
    // parser produced.
    TCSCSParser parser;
    parser.LoadFromStream(stream, name);
  } catch (const Exception&) {
    return UnexpectedAnswerMessage(body);
  }
  ForceDirectories(FSchemes.Folder);
  // A link planted at the scheme's name is replaced, never written through:
  // the scheme folder is the program's own.
  std::string base;
  // The link test, the removal and the write all get this one descriptor, so they refer to the
  // same folder even if its path changes in between.
  const TFolderHandle folder(OpenParentHandle(FSchemes.Folder + name, base));
  if (IsLinkAt(folder.Fd(), base)) unlinkat(folder.Fd(), base.c_str(), 0);
  AtomicWriteAt(folder.Fd(), base, FSchemes.Folder + name,
                [&](TStream& out) { out.WriteBuffer(reply.SchemeFile.data(), reply.SchemeFile.size()); });
  // Reached only once the write has returned; if it throws, status and flags stay as they were.
  if (request == srUpdate) {
    FStatus[row] = ssUpdated;
    SchemesUpdated = true;
  } else {
    FStatus[row] = ssYes;
    SchemesInstalled = true;
  }
  return {};
}

bool TSchemeDownload::UnmarkInstead(int row) {
  CheckRow(row);
  auto marked = std::find(DeleteList.begin(), DeleteList.end(), FOffers[row].FileName);
  if (marked == DeleteList.end()) return false;
  DeleteList.erase(marked);
  // The row becomes "YES" even if it read "Updated" before it was marked.
  FStatus[row] = ssYes;
  return true;
}

void TSchemeDownload::Uninstall(int row) {
  CheckRow(row);
  // A name is marked at most once, because UnmarkInstead erases a single entry.
  if (!IsMarked(FOffers[row].FileName)) DeleteList.push_back(FOffers[row].FileName);
  // Shown as not installed although the file is still there; Install is then offered again and
  // merely takes the mark back, without a download.
  FStatus[row] = ssNo;
}

std::string TSchemeDownload::Fetch(IHttpClient& client) {
  Show();
  std::string body;
  try {
    // Built inside the try, so a missing server address comes back as a message, as a failed
    // connection does.
    std::string url = RequestURL(srList);
    Prepare(client);
    body = client.Get(url);
  } catch (const EHttpError& e) {
    return ListFailed(e.Message());
  }
  return TakeListReply(body);
}

std::string TSchemeDownload::Install(int row, IHttpClient& client) {
  // Decided before any request is made, so taking back a mark needs neither a server address nor a
  // connection.
  if (UnmarkInstead(row)) return {};
  std::string url = RequestURL(srInstall, row);
  Prepare(client);
  return TakeSchemeReply(row, srInstall, client.Get(url));
}

std::string TSchemeDownload::Update(int row, IHttpClient& client) {
  std::string url = RequestURL(srUpdate, row);
  Prepare(client);
  return TakeSchemeReply(row, srUpdate, client.Get(url));
}

TSchemeStatus TSchemeDownload::Status(int row) const {
  CheckRow(row);
  return FStatus[row];
}

std::string TSchemeDownload::StatusText(int row) const {
  switch (Status(row)) {
    case ssYes: return "YES";
    case ssUpdated: return "Updated";
    default: return "no";
  }
}

TSchemeButtons TSchemeDownload::Buttons(int row) const {
  // No selection is a normal state here, so a bad row gives all buttons off where Status would
  // throw.
  if (row < 0 || row >= Count()) return {};
  switch (FStatus[row]) {
    case ssYes: return {false, true, true};
    // A second update is not offered until the list is taken in again, which sets the row back to
    // "YES".
    case ssUpdated: return {false, false, true};
    default: return {true, false, false};
  }
}

void TSchemeDownload::CheckRow(int row) const {
  // Testing against FOffers covers FStatus too, as both have the same length.
  if (row < 0 || row >= Count()) throw ERangeError("Scheme row %d out of range", {row});
}

bool TSchemeDownload::IsMarked(const std::string& fileName) const {
  // The comparison is exact, so names that differ only in case are separate marks.
  return std::find(DeleteList.begin(), DeleteList.end(), fileName) != DeleteList.end();
}

}  // namespace scandroft
