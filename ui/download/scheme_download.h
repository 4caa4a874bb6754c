// The scheme download, without a window: the server's line replies read
// into offered schemes, their descriptions, the row states and buttons, and
// installing, updating and uninstalling in the folder of the installed
// schemes. The dialog sends the requests (on a worker thread) and hands the
// replies here; Fetch, Install and Update do both in one call.
//
// Replies are data from outside: the scheme file names they hold must be
// plain names ending ".vxcscs", counts must be numbers with their lines
// present, and a scheme is written (atomically) only after it has loaded as
// a scheme. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls/product_version.h"

namespace scandroft {

class IHttpClient;
class TCSCSList;
class TCustomIniFile;
class TProxySettings;

enum TSchemeRequest { srList, srInstall, srUpdate };

struct TSchemeOffer {
  std::int32_t Id = 0;
  // The list row: a caption and four sub-items (1: the author's name).
  std::string Caption;
  std::array<std::string, 4> SubItems;
  std::string AuthorSite, AuthorMail, TypeSite;
  std::string FileName;
  // What the comments box shows.
  std::string Description;
};

enum TSchemeReplyKind { rkEmpty, rkServerMessage, rkList, rkScheme, rkUnexpected };

struct TSchemeReply {
  TSchemeReplyKind Kind = rkEmpty;
  // What to tell the user (rkEmpty, rkServerMessage, rkUnexpected).
  std::string Message;
  std::vector<TSchemeOffer> Offers;  // rkList
  std::string SchemeFile;            // rkScheme: the lines, each ending CR LF
};

// Reads a reply to request. Texts of a list come as UTF-8 (a reply that is
// not UTF-8 is read as Windows-1252); a scheme keeps its bytes.
TSchemeReply ParseSchemeReply(const std::string& body, TSchemeRequest request);
// A name the server may give a scheme file: not empty, ending ".vxcscs" in
// any case, without "/", "\", control characters or a leading dot.
bool IsAcceptableSchemeFileName(const std::string& name);
// The description block of an offer: author, sites, then the text with each
// "§§§" a line break.
std::string DescribeOffer(const TSchemeOffer& offer, const std::string& description);

// The messages.
std::string NoAnswerMessage();
std::string UnexpectedAnswerMessage(const std::string& body);
std::string ConnectionFailedMessage(const std::string& error);
// The error raised (as EHttpError) for a request without a server address.
std::string NoServerMessage();

// The server's address: key "ServerURL" of section "SchemeDownload";
// empty by default.
std::string ReadSchemeServerURL(const TCustomIniFile& settings);

enum TSchemeStatus { ssNo, ssYes, ssUpdated };

struct TSchemeButtons {
  bool Install = false, Update = false, Uninstall = false;
  bool operator==(const TSchemeButtons&) const = default;
};

class TSchemeDownload {
 public:
  // Neither is owned.
  TSchemeDownload(TCSCSList& schemes, TProxySettings& proxy);

  std::string ServerURL;
  std::int32_t QueryCode1 = 1110;
  std::int32_t QueryCode2 = 999;
  std::string UserAgent = std::string("Scandroft ") + ProductVersion();

  bool SchemesInstalled = false, SchemesUpdated = false, SchemesDeleted = false;
  // Marked for uninstalling; deleted at Hide.
  std::vector<std::string> DeleteList;

  // The dialog is shown: flags reset, list emptied.
  void Show();
  // The dialog is hidden: the marked files deleted (last first; one that
  // cannot be deleted is skipped), the installed list refreshed when
  // anything changed.
  void Hide();

  // The address of a request (row for install and update); raises
  // EHttpError without a server address.
  std::string RequestURL(TSchemeRequest request, int row = -1) const;
  // The proxy and user agent onto a client.
  void Prepare(IHttpClient& client) const;

  // A list reply taken in: the rows. The message to show, or empty.
  std::string TakeListReply(const std::string& body);
  // The list request failed with error: the list stays empty.
  std::string ListFailed(const std::string& error);
  // A scheme reply for row taken in: written as its file, row updated. The
  // message to show, or empty. A scheme that does not load or cannot be
  // written gives a message and changes nothing.
  std::string TakeSchemeReply(int row, TSchemeRequest request, const std::string& body);

  // Install on a row marked for uninstalling only removes the mark (true:
  // nothing more to do); otherwise false, and the install request follows.
  bool UnmarkInstead(int row);
  void Uninstall(int row);

  // Fetch the list, install, update in one call on this thread (tests,
  // tools); request errors of install and update propagate.
  std::string Fetch(IHttpClient& client);
  std::string Install(int row, IHttpClient& client);
  std::string Update(int row, IHttpClient& client);

  const std::vector<TSchemeOffer>& Offers() const { return FOffers; }
  int Count() const { return static_cast<int>(FOffers.size()); }
  TSchemeStatus Status(int row) const;
  // "YES", "no" or "Updated".
  std::string StatusText(int row) const;
  // Of the selected row; all off for -1.
  TSchemeButtons Buttons(int row) const;
  TCSCSList& Schemes() const { return FSchemes; }

 private:
  void CheckRow(int row) const;
  bool IsMarked(const std::string& fileName) const;

  TCSCSList& FSchemes;
  TProxySettings& FProxy;
  std::vector<TSchemeOffer> FOffers;
  std::vector<TSchemeStatus> FStatus;
};

}  // namespace scandroft
