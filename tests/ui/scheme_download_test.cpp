// The scheme download without a window: replies read, descriptions built,
// file names checked, rows installed, updated and uninstalled in a scheme
// folder of the test's own; at the end, against a loopback server, directly
// and through a proxy that asks for a login.
#include "ui/download/scheme_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "editor_controls/schemes/cscs_list.h"
#include "platform/http/http_client.h"
#include "platform/http_interface.h"
#include "platform/settings.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/prefs/proxy_settings.h"

namespace scandroft::test {
namespace {

const std::string kHead = "The Internet server managing the list of custom syntax coloring schemes";

// One record of a list reply (no sites, no address), its lines ended by sep.
std::string Record(const std::string& id, const std::string& fileName, const std::string& sep = "\r\n") {
  // A record is eleven lines in a fixed order: id, caption, first sub item, author, author's site,
  // author's email, file type site, file name, two more sub items, description. Empty ones still
  // take a line, or the fields after them would shift.
  std::string record;
  for (const std::string& line :
       {id, "Caption " + id, std::string("Sub0"), std::string("Ann Author"), std::string(), std::string(),
        std::string(), fileName, std::string("Sub2"), std::string("Sub3"), std::string("Colours it.")})
    record += line + sep;
  return record;
}

// skipped is a number with that many lines after it, which the reader passes over; then comes the
// number of records. count is not checked against records here, so callers must pass the right
// one.
std::string List(const std::string& records, int count, const std::string& skipped = "0\r\n") {
  return "LIST\r\n" + skipped + std::to_string(count) + "\r\n" + records;
}

TEST(SchemeReply, ListsAndMessages) {
  // 626 characters in all, so the 500 quoted in the expected message are a real cut.
  const std::string html = "<html><body>" + std::string(600, 'x') + "</body></html>";
  struct TCase {
    std::string Body;
    TSchemeRequest Request;
    TSchemeReplyKind Kind;
    std::size_t Offers;
    std::string Message;
  } cases[] = {
      {"LIST\r\n0\r\n0\r\n", srList, rkList, 0, ""},
      {"LIST\n2\nskip a\nskip b\n1\n" + Record("7", "Ada.vxcscs", "\n"), srList, rkList, 1, ""},
      {List(Record("1", "a.vxcscs") + Record("2", "B.VXCSCS"), 2), srList, rkList, 2, ""},
      {"", srList, rkEmpty, 0, kHead + " did not return any answer."},
      {"", srInstall, rkEmpty, 0, kHead + " did not return any answer."},
      {"ERROR\r\nServer down\r\nTry later", srInstall, rkServerMessage, 0, "Server down\r\nTry later"},
      {"666\nGone fishing", srList, rkServerMessage, 0, "Gone fishing"},
      {"666\nGone fishing", srInstall, rkUnexpected, 0, kHead + " returned an unexpected answer.\r\n\r\n666\nGone fishing"},
      {html, srList, rkUnexpected, 0, kHead + " returned an unexpected answer.\r\n\r\n" + html.substr(0, 500)},
      {"VXCSCS\r\n4\r\n", srList, rkUnexpected, 0, ""},
      {"LIST\r\n0\r\n", srList, rkUnexpected, 0, ""},                          // no count of schemes
      {"LIST\r\n0\r\n5\r\n" + Record("1", "a.vxcscs"), srList, rkUnexpected, 0, ""},  // M too large
      {"LIST\r\n0\r\n99999999999\r\n", srList, rkUnexpected, 0, ""},
      {"LIST\r\nx\r\n0\r\n", srList, rkUnexpected, 0, ""},
      {"LIST\r\n0\r\none\r\n", srList, rkUnexpected, 0, ""},
      {"LIST\r\n-1\r\n0\r\n", srList, rkUnexpected, 0, ""},
      {"LIST\r\n9\r\na\r\n0\r\n", srList, rkUnexpected, 0, ""},               // skips past the end
      {List(Record("1x", "a.vxcscs"), 1), srList, rkUnexpected, 0, ""},        // an id that is no number
      {List(Record("1", "../Scandroft3.ini"), 1), srList, rkUnexpected, 0, ""},
      {List(Record("1", "a.vxcscs") + Record("2", "/etc/x.vxcscs"), 2), srList, rkUnexpected, 0, ""},
  };
  // A list is taken whole or not at all: one bad file name after a good record gives rkUnexpected
  // and no offers. The code 666 is a server message for a list request; for an install the same
  // body is unexpected.
  for (const auto& c : cases) {
    TSchemeReply reply = ParseSchemeReply(c.Body, c.Request);
    std::string label = c.Body.substr(0, 40);
    EXPECT_EQ(reply.Kind, c.Kind) << label;
    EXPECT_EQ(reply.Offers.size(), c.Offers) << label;
    if (!c.Message.empty()) {
      EXPECT_EQ(reply.Message, c.Message) << label;
    }
    if (c.Kind == rkUnexpected) {
      EXPECT_EQ(reply.Message.rfind(kHead + " returned an unexpected answer.\r\n\r\n", 0), 0u) << label;
    }
  }
}

// The author goes to two places, the second sub item and the first line of the description. Three
// section signs in a row become a line break, and empty site or email lines are left out together
// with their labels, as Bob's record shows.
TEST(SchemeReply, RecordsFillTheRowsAndTheDescription) {
  TSchemeReply reply = ParseSchemeReply(
      List("42\nPascal\nsub 0\nAnn Author\nhttp://ann.example\nann@example.org\n"
           "http://pascal.example\nPascal.vxcscs\nsub 2\nsub 3\nOne§§§Two§§§Three\n"
           "43\nEmpty\ns0\nBob\n\n\n\nEmpty.vxcscs\ns2\ns3\nJust this.\n",
           2),
      srList);
  ASSERT_EQ(reply.Kind, rkList);
  ASSERT_EQ(reply.Offers.size(), 2u);
  const TSchemeOffer& a = reply.Offers[0];
  EXPECT_EQ(a.Id, 42);
  EXPECT_EQ(a.Caption, "Pascal");
  EXPECT_EQ(a.SubItems, (std::array<std::string, 4>{"sub 0", "Ann Author", "sub 2", "sub 3"}));
  EXPECT_EQ(a.FileName, "Pascal.vxcscs");
  EXPECT_EQ(a.Description,
            "Author: Ann Author\r\nAuthor's web site: http://ann.example\r\n"
            "Author's email address: ann@example.org\r\nFile type web site: http://pascal.example\r\n"
            "\r\nOne\r\nTwo\r\nThree");
  EXPECT_EQ(reply.Offers[1].Description, "Author: Bob\r\n\r\nJust this.");
  // A server that writes Windows-1252: the section signs still break lines.
  reply = ParseSchemeReply(List("1\nC\ns\nJos\xe9\n\n\n\nc.vxcscs\ns\ns\na\xa7\xa7\xa7" "b\n", 1), srList);
  ASSERT_EQ(reply.Kind, rkList);
  // The single byte E9 becomes the UTF-8 pair C3 A9. In the reply above, the literal is split
  // before the b because \xa7b would be read as one hex escape.
  EXPECT_EQ(reply.Offers[0].Description, "Author: Jos\xc3\xa9\r\n\r\na\r\nb");
}

// A name needs something before its .vxcscs ending, in upper or lower case, and may not start with
// a dot or hold a slash, a backslash or a control character, 7F included. So ../a.vxcscs fails
// although its ending is right, and a.vxcscs.bak fails on the ending.
TEST(SchemeReply, FileNamesTheServerMayGive) {
  // std::string rather than const char* keeps the zero byte: with its length of 10 given,
  // a\0b.vxcscs arrives whole instead of ending after the a.
  const std::pair<std::string, bool> cases[] = {
      {"Pascal.vxcscs", true},      {"C++ (GNU).VXCSCS", true}, {"a.VxCsCs", true},
      {"x.vxcscs.vxcscs", true},    {".vxcscs", false},         {".hidden.vxcscs", false},
      {"", false},                  {"vxcscs", false},          {"a.vxcscs.bak", false},
      {"../Scandroft3.ini", false}, {"../a.vxcscs", false},     {"..", false},
      {"sub/a.vxcscs", false},      {"sub\\a.vxcscs", false},   {"/abs.vxcscs", false},
      {"a\nb.vxcscs", false},       {"a\tb.vxcscs", false},     {std::string("a\0b.vxcscs", 10), false},
      {"a\x7f.vxcscs", false},      {"Scandroft3.ini", false},  {"ScandroftUndoManager", false},
  };
  for (const auto& [name, ok] : cases) EXPECT_EQ(IsAcceptableSchemeFileName(name), ok) << name;
}

// Answers from a table of addresses, and writes down what it was asked.
class TFakeHttpClient : public IHttpClient {
 public:
  // Keyed by the whole address with its query, so a request that differs in one number finds no
  // reply.
  std::map<std::string, std::string> Replies;
  std::vector<std::string> Requests;
  std::vector<std::string> ProxyCalls;
  std::string UserAgent;
  void SetUserAgent(const std::string& userAgent) override { UserAgent = userAgent; }
  void ClearProxy() override { ProxyCalls.push_back("clear"); }
  void SetProxy(const std::string& host, int port) override {
    ProxyCalls.push_back(host + ":" + std::to_string(port));
  }
  void SetProxyLogin(const std::string& userName, const std::string&) override {
    ProxyCalls.push_back("login " + userName);
  }
  std::string Get(const std::string& url) override {
    Requests.push_back(url);
    auto reply = Replies.find(url);
    if (reply == Replies.end()) throw EHttpError("HTTP/1.0 404 Not Found");
    return reply->second;
  }
  void Cancel() override {}
};

const std::string kServerURL = "http://schemes.example/cgi-bin/cscsget3";
// In the query the third number is the action, 0 for the list, 1 to install, 2 to update, and the
// fourth is the scheme's id, 0 for the list.
const std::string kListURL = kServerURL + "?1110+999+0+0";

class SchemeDownload : public testing::Test {
 protected:
  SchemeDownload() {
    std::filesystem::create_directories(FDir / "schemes");
    // Written before TCSCSList is made over the folder, so the first row of the list reply starts
    // out as installed.
    WriteFile(FDir / "schemes/INI.vxcscs", Scheme());
    FSchemes = std::make_unique<TCSCSList>(FDir / "schemes");
    // The loopback test changes these settings after FDownload is made and expects the change to
    // count, so the download has to go on reading this object, not a copy.
    FProxy.AutoDetect = false;
    FProxy.UseProxy = true;
    FProxy.ProxyServer = "proxy.example";
    FProxy.ProxyPort = 3128;
    FDownload = std::make_unique<TSchemeDownload>(*FSchemes, FProxy);
    FDownload->ServerURL = kServerURL;
    // Row and id differ: row 0 has id 1, row 1 id 2, row 2 id 3. Of the replies below, id 2 can be
    // installed, id 1 updated, and id 3 answers an install with something that does not load.
    FClient.Replies[kListURL] =
        List(Record("1", "INI.vxcscs") + Record("2", "New.vxcscs") + Record("3", "Bad.vxcscs"), 3);
    FClient.Replies[kServerURL + "?1110+999+1+2"] = Scheme();
    FClient.Replies[kServerURL + "?1110+999+2+1"] = Scheme();
    FClient.Replies[kServerURL + "?1110+999+1+3"] = "VXCSCS\r\n";
  }

  static std::string Scheme() { return ReadFile(SCANDROFT_SCHEME_DIR "/INI.vxcscs"); }
  std::string Folder() const { return FDir / "schemes/"; }

  TTempDir FDir;
  std::unique_ptr<TCSCSList> FSchemes;
  TProxySettings FProxy{TProxySettings::TNoDetection{}};
  std::unique_ptr<TSchemeDownload> FDownload;
  TFakeHttpClient FClient;
};

TEST_F(SchemeDownload, ListsWithStatesAndButtons) {
  EXPECT_EQ(FDownload->Fetch(FClient), "");
  EXPECT_EQ(FClient.Requests, std::vector<std::string>{kListURL});
  EXPECT_EQ(FClient.UserAgent, "Scandroft " + std::string(ProductVersion()));
  // The old proxy is cleared before the new one is set. No login call follows, because the fixture
  // does not turn UseLogin on.
  EXPECT_EQ(FClient.ProxyCalls, (std::vector<std::string>{"clear", "proxy.example:3128"}));
  ASSERT_EQ(FDownload->Count(), 3);
  EXPECT_EQ(FDownload->StatusText(0), "YES");
  EXPECT_EQ(FDownload->StatusText(1), "no");
  // The three flags are install, update and uninstall, in that order: a row not installed offers
  // only the first, an installed one the other two, and an updated one only the last.
  EXPECT_EQ(FDownload->Buttons(0), (TSchemeButtons{false, true, true}));
  EXPECT_EQ(FDownload->Buttons(1), (TSchemeButtons{true, false, false}));
  EXPECT_EQ(FDownload->Buttons(-1), (TSchemeButtons{}));
}

TEST_F(SchemeDownload, InstallsUpdatesAndUninstalls) {
  ASSERT_EQ(FDownload->Fetch(FClient), "");
  EXPECT_EQ(FDownload->Install(1, FClient), "");
  EXPECT_EQ(ReadFile(Folder() + "New.vxcscs"), Scheme());
  EXPECT_EQ(FDownload->StatusText(1), "YES");
  EXPECT_EQ(FDownload->Buttons(1), (TSchemeButtons{false, true, true}));
  EXPECT_EQ(FDownload->Update(0, FClient), "");
  EXPECT_EQ(FDownload->StatusText(0), "Updated");
  EXPECT_EQ(FDownload->Buttons(0), (TSchemeButtons{false, false, true}));
  // Only marks the row: the file is deleted in Hide, so until then an install can take the mark
  // back without a download.
  FDownload->Uninstall(0);
  EXPECT_EQ(FDownload->StatusText(0), "no");
  EXPECT_EQ(FDownload->Buttons(0), (TSchemeButtons{true, false, false}));
  EXPECT_TRUE(PathExists(Folder() + "INI.vxcscs"));  // until the dialog closes
  FDownload->Hide();
  EXPECT_FALSE(PathExists(Folder() + "INI.vxcscs"));
  EXPECT_TRUE(FDownload->SchemesInstalled && FDownload->SchemesUpdated && FDownload->SchemesDeleted);
  EXPECT_EQ(FSchemes->IndexOfFileName("New.vxcscs"), 0);
  EXPECT_EQ(FSchemes->GetCount(), 1);
}

// A link planted in the scheme folder under a scheme's name is replaced by
// the scheme; the file it named stays as it was.
TEST_F(SchemeDownload, InstallsReplaceALinkInsteadOfWritingThroughIt) {
  ASSERT_EQ(FDownload->Fetch(FClient), "");
  WriteFile(FDir / "victim", "untouched");
  // create_symlink throws when the name is taken, so the real file has to go first. The list was
  // fetched before this, and row 0 still counts as installed and can be updated.
  std::filesystem::remove(Folder() + "INI.vxcscs");
  for (const char* name : {"New.vxcscs", "INI.vxcscs"})
    std::filesystem::create_symlink(FDir / "victim", Folder() + name);
  EXPECT_EQ(FDownload->Install(1, FClient), "");
  EXPECT_EQ(FDownload->Update(0, FClient), "");
  EXPECT_EQ(ReadFile(FDir / "victim"), "untouched");
  for (const char* name : {"New.vxcscs", "INI.vxcscs"}) {
    // Needed beside the content check, because reading through a link could give the same text.
    EXPECT_FALSE(std::filesystem::is_symlink(Folder() + name)) << name;
    EXPECT_EQ(ReadFile(Folder() + name), Scheme()) << name;
  }
}

TEST_F(SchemeDownload, UninstallThenInstallSendsAndDeletesNothing) {
  ASSERT_EQ(FDownload->Fetch(FClient), "");
  FDownload->Uninstall(0);
  // Takes back the pending uninstall. The one request counted next is the list itself, and the row
  // returns to its earlier state with the update still on offer.
  EXPECT_EQ(FDownload->Install(0, FClient), "");
  EXPECT_EQ(FClient.Requests.size(), 1u);
  EXPECT_EQ(FDownload->StatusText(0), "YES");
  EXPECT_EQ(FDownload->Buttons(0), (TSchemeButtons{false, true, true}));
  FDownload->Hide();
  EXPECT_TRUE(PathExists(Folder() + "INI.vxcscs"));
  EXPECT_FALSE(FDownload->SchemesDeleted);
}

TEST_F(SchemeDownload, RepliesThatAreNoSchemeWriteNothing) {
  ASSERT_EQ(FDownload->Fetch(FClient), "");
  // "VXCSCS" alone does not load as a scheme.
  std::string message = FDownload->Install(2, FClient);
  EXPECT_EQ(message.rfind(kHead + " returned an unexpected answer.", 0), 0u) << message;
  // From here the same address answers differently for each try: a server message, then an empty
  // body, then, once erased, a 404.
  FClient.Replies[kServerURL + "?1110+999+1+2"] = "ERROR\r\nNo such scheme";
  EXPECT_EQ(FDownload->Install(1, FClient), "No such scheme");
  FClient.Replies[kServerURL + "?1110+999+1+2"] = "";
  EXPECT_EQ(FDownload->Install(1, FClient), kHead + " did not return any answer.");
  FClient.Replies.erase(kServerURL + "?1110+999+1+2");
  // Install lets the client's exception out to its caller, while Fetch turns it into part of its
  // message, as FailedListsStayEmpty shows.
  EXPECT_THROW(FDownload->Install(1, FClient), EHttpError);
  EXPECT_EQ(FDownload->StatusText(1), "no");
  EXPECT_EQ(FDownload->StatusText(2), "no");
  EXPECT_FALSE(PathExists(Folder() + "New.vxcscs"));
  EXPECT_FALSE(PathExists(Folder() + "Bad.vxcscs"));
  // Nothing left behind either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
  FDownload->Hide();
  EXPECT_FALSE(FDownload->SchemesInstalled);
}

TEST_F(SchemeDownload, FailedListsStayEmpty) {
  FDownload->ServerURL.clear();
  std::string message = FDownload->Fetch(FClient);
  EXPECT_TRUE(FClient.Requests.empty());
  // The message continues kHead in mid-sentence, so its capital T is cut off and a small one put
  // in its place.
  EXPECT_EQ(message.rfind("Cannot connect to t" + kHead.substr(1) + ".\r\n", 0), 0u) << message;
  EXPECT_NE(message.find("\"ServerURL\" of section \"SchemeDownload\""), std::string::npos) << message;
  FDownload->ServerURL = kServerURL + "/missing";
  message = FDownload->Fetch(FClient);
  EXPECT_NE(message.find("\r\n\r\nHTTP/1.0 404 Not Found"), std::string::npos) << message;
  EXPECT_EQ(FDownload->Count(), 0);
  TMemIniFile store("");
  EXPECT_EQ(ReadSchemeServerURL(store), "");
  store.WriteString("SchemeDownload", "ServerURL", kServerURL);
  EXPECT_EQ(ReadSchemeServerURL(store), kServerURL);
}

// The whole way over HTTP: a loopback server, then the same server as a
// proxy that wants a login, for a server name that does not resolve.
TEST_F(SchemeDownload, OverLoopbackDirectAndThroughAProxy) {
  TTempDir served;
  // Each file is named after the query it answers. Here row 0 has id 5 and is new, while row 1 has
  // id 6 and is already in the folder.
  served.Write("1110+999+0+0", List(Record("5", "New.vxcscs") + Record("6", "INI.vxcscs"), 2));
  served.Write("1110+999+1+5", Scheme());
  served.Write("1110+999+2+6", Scheme());
  TLoopbackServer server(served.Path(), "ann:pw");
  // A proxy in the environment that is not the test's server: with UseProxy off the client has to
  // ignore it, or the direct requests would go to port 9 and not reach the server.
  TScopedEnv environment("http_proxy", "http://127.0.0.1:9/");

  FProxy.UseProxy = false;
  FDownload->ServerURL = server.Url("cgi-bin/cscsget3");
  THttpClient direct;
  ASSERT_EQ(FDownload->Fetch(direct), "");
  ASSERT_EQ(FDownload->Count(), 2);
  EXPECT_EQ(FDownload->Install(0, direct), "");
  EXPECT_EQ(ReadFile(Folder() + "New.vxcscs"), Scheme());

  // Names under .invalid are reserved never to resolve, so only a client that leaves the lookup to
  // the proxy can succeed.
  FDownload->ServerURL = "http://schemes.invalid/cgi-bin/cscsget3";
  FProxy.UseProxy = FProxy.UseLogin = true;
  FProxy.ProxyServer = "127.0.0.1";
  FProxy.ProxyPort = server.Port();
  FProxy.UserName = "ann";
  FProxy.Password = "wrong";
  THttpClient refused;
  std::string message = FDownload->Fetch(refused);
  EXPECT_NE(message.find("407"), std::string::npos) << message;
  FProxy.Password = "pw";
  THttpClient proxied;
  ASSERT_EQ(FDownload->Fetch(proxied), "");
  EXPECT_EQ(FDownload->Update(1, proxied), "");
  EXPECT_EQ(FDownload->StatusText(1), "Updated");
  auto requests = server.Requests();
  // Two direct (list, install), one refused for its password, two through the proxy (list,
  // update).
  ASSERT_EQ(requests.size(), 5u);
  const std::string agent = "Scandroft " + std::string(ProductVersion());
  EXPECT_EQ(requests[0], "direct /cgi-bin/cscsget3?1110+999+0+0 " + agent);
  EXPECT_EQ(requests[4], "proxy http://schemes.invalid/cgi-bin/cscsget3?1110+999+2+6 " + agent);
}

}  // namespace
}  // namespace scandroft::test
