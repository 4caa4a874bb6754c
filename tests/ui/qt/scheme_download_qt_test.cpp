// The scheme download dialog offscreen, against a loopback server started
// by each test (also as a proxy that asks for a login): listing,
// installing, updating and uninstalling; wrong credentials; a slow reply
// cancelled; replies too large or naming files outside the scheme folder.
#include "ui/qt/scheme_download_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

#include "editor_controls/control/editor_control.h"
#include "editor_controls/qt/editor_control_widget.h"
#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/schemes/cscs_list.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "editor_model/linear_editor.h"
#include "platform/strings.h"
#include "tests/editor_controls/qt/qt_test_app.h"
#include "tests/support/file_io.h"
#include "tests/support/loopback_server.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "ui/messenger/messenger.h"
#include "ui/prefs/proxy_settings.h"
#include "ui/qt/proxy_settings_form.h"

namespace scandroft::test {
namespace {

// Start of the messages about the list server, compared below as a prefix with rfind(text, 0) ==
// 0. Where it stands in mid-sentence its capital is replaced, hence "Cannot connect to t" +
// kHead.substr(1).
const std::string kHead = "The Internet server managing the list of custom syntax coloring schemes";

// Answers every question with OK and keeps its text.
class TScriptedPresenter : public IMessengerPresenter {
 public:
  std::vector<std::string> Texts;
  int Present(const TMessenger& messenger, std::string&, int&) override {
    Texts.push_back(messenger.Text());
    return mrOk;
  }
};

// One scheme as the list reply carries it: eleven lines, each ended by CR LF, with empty fields
// kept as empty lines so that the later ones stay in place. The file name is the eighth line, and
// "§§§" in the last one becomes a line break in the comments box.
std::string Record(const std::string& id, const std::string& fileName) {
  std::string record;
  for (const std::string& line :
       {id, "Scheme " + id, std::string("Text"), std::string("Ann Author"),
        std::string("http://ann.example"), std::string(), std::string(), fileName, std::string("1.0"),
        std::string("2006-09-09"), std::string("Colours §§§it.")})
    record += line + "\r\n";
  return record;
}

std::string Scheme() { return ReadFile(SCANDROFT_SCHEME_DIR "/INI.vxcscs"); }

// Runs the dialog on a temporary scheme folder against a server that answers from the files in
// Served. A test changes a reply by writing its file before the request goes out. Presenter
// answers and collects the messages, so no test waits for a user.
class SchemeDownloadForm : public testing::Test {
 protected:
  SchemeDownloadForm() {
    TestApp();
    PumpDispatcherFromQt();
    SetMessengerPresenter(&Presenter);
    std::filesystem::create_directories(Dir / "schemes");
    WriteFile(Dir / "schemes/INI.vxcscs", Scheme());
    Schemes = std::make_unique<TCSCSList>(Dir / "schemes");
    // The names of the reply files end in the action and the scheme's id: 0+0 is the list, 1+2
    // installs scheme 2, 2+1 updates scheme 1. The third line of the list is its number of
    // records.
    Served.Write("1110+999+0+0", "LIST\r\n0\r\n3\r\n" + Record("1", "INI.vxcscs") +
                                     Record("2", "New.vxcscs") + Record("3", "Big.vxcscs"));
    Served.Write("1110+999+1+2", Scheme());
    Served.Write("1110+999+2+1", Scheme());
    // 5 MiB, above the 4 MiB at which the dialog refuses a reply.
    Served.Write("1110+999+1+3", std::string(5 * 1024 * 1024, 'x'));
    Server = std::make_unique<TLoopbackServer>(Served.Path(), "ann:pw");
    Proxy.AutoDetect = false;
    // The form works on this Proxy object itself: the proxy test changes it after this line and
    // later reads the newly entered password back from it.
    Form = std::make_unique<TFormCSCSGet>(*Schemes, Proxy);
    Form->Download().ServerURL = Server->Url("cgi-bin/cscsget3");
    Form->OnOpenLink = [this](const std::string& url) { Links.push_back(url); };
  }
  ~SchemeDownloadForm() override {
    // The form goes first, while the scheme list, the proxy settings and the presenter still
    // exist. The presenter is a member as well, so its registration has to end before the members
    // are destroyed.
    Form.reset();
    SetMessengerPresenter(nullptr);
  }

  // Shows the dialog and waits for its list.
  void Show() {
    // A failed ASSERT in a helper leaves only that helper; the calling test goes on.
    Expose();
    ASSERT_TRUE(Settled());
  }
  void Expose() {
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    (void)QTest::qWaitForWindowActive(Form.get());  // focus checks need it; offscreen may refuse
  }
  bool Settled() {
    // Waits up to 3000 times 10 ms, about 30 seconds, and runs the event loop meanwhile, without
    // which no reply would arrive. False means that the form was still busy at the end.
    for (int i = 0; i < 3000 && Form->Busy(); ++i) QTest::qWait(10);
    QTest::qWait(20);  // the queued reply
    return !Form->Busy();
  }
  void Click(QPushButton* button) {
    // A disabled button ignores clicks, so without this check the failure would only show in some
    // later expectation.
    ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(Settled());
  }
  void Select(int row) { Form->ListView->setCurrentItem(Form->ListView->topLevelItem(row)); }
  std::string Status(int row) const {
    return Form->ListView->topLevelItem(row)->text(5).toStdString();
  }
  // The enabled buttons in the order install, update, uninstall: "-UX" is an installed scheme that
  // can be updated or removed.
  std::string Buttons() const {
    return std::string(Form->BtnInstall->isEnabled() ? "I" : "-") + (Form->BtnUpdate->isEnabled() ? "U" : "-") +
           (Form->BtnUninstall->isEnabled() ? "X" : "-");
  }
  std::string Folder() const { return Dir / "schemes/"; }

  TTempDir Dir;
  TTempDir Served;
  // A request that took its proxy from the environment would go to this port and not reach Server.
  TScopedEnv EnvProxy{"http_proxy", "http://127.0.0.1:9/"};
  TScriptedPresenter Presenter;
  std::unique_ptr<TCSCSList> Schemes;
  std::unique_ptr<TLoopbackServer> Server;
  TProxySettings Proxy{TProxySettings::TNoDetection{}};
  std::unique_ptr<TFormCSCSGet> Form;
  std::vector<std::string> Links;
};

TEST_F(SchemeDownloadForm, ListsInstallsUpdatesAndUninstalls) {
  Show();
  ASSERT_EQ(Form->ListView->topLevelItemCount(), 3);
  EXPECT_EQ(Form->ListView->columnCount(), 6);
  EXPECT_EQ(Form->ListView->topLevelItem(0)->text(0), "Scheme 1");
  EXPECT_EQ(Form->ListView->topLevelItem(0)->text(2), "Ann Author");
  EXPECT_EQ(Status(0), "YES");
  EXPECT_EQ(Status(1), "no");
  EXPECT_EQ(Buttons(), "---");
  EXPECT_TRUE(Presenter.Texts.empty());

  Select(1);
  EXPECT_EQ(Buttons(), "I--");
  EXPECT_EQ(WideToUtf8(Form->EditComments->Control().Text()),
            "Author: Ann Author\r\nAuthor's web site: http://ann.example\r\n\r\nColours \r\nit.");
  Click(Form->BtnInstall);
  EXPECT_EQ(Status(1), "YES");
  EXPECT_EQ(Buttons(), "-UX");
  EXPECT_EQ(ReadFile(Folder() + "New.vxcscs"), Scheme());

  Select(0);
  Click(Form->BtnUpdate);
  EXPECT_EQ(Status(0), "Updated");
  EXPECT_EQ(Buttons(), "--X");
  Click(Form->BtnUninstall);
  EXPECT_EQ(Status(0), "no");
  EXPECT_EQ(Buttons(), "I--");
  // Uninstalling changes the row at once but leaves the file until the dialog closes, as the check
  // after Escape shows.
  EXPECT_TRUE(PathExists(Folder() + "INI.vxcscs"));
  // The streamed part is evaluated only on failure, so Texts[0] is not read while the vector is
  // empty.
  EXPECT_TRUE(Presenter.Texts.empty()) << Presenter.Texts[0];

  QTest::keyClick(Form.get(), Qt::Key_Escape);
  EXPECT_FALSE(Form->isVisible());
  EXPECT_FALSE(PathExists(Folder() + "INI.vxcscs"));
  EXPECT_EQ(Schemes->GetCount(), 1);
  EXPECT_EQ(Schemes->IndexOfFileName("New.vxcscs"), 0);
  // The list, one install and one update; uninstalling asks the server nothing.
  EXPECT_EQ(Server->Requests().size(), 3u);
}

TEST_F(SchemeDownloadForm, ThroughAProxyThatWantsALogin) {
  // Names under .invalid never resolve, so a reply can only come through the proxy.
  Form->Download().ServerURL = "http://schemes.invalid/cgi-bin/cscsget3";
  Proxy.UseProxy = Proxy.UseLogin = true;
  Proxy.ProxyServer = "127.0.0.1";
  Proxy.ProxyPort = Server->Port();
  Proxy.UserName = "ann";
  Proxy.Password = "wrong";
  Show();
  EXPECT_EQ(Form->ListView->topLevelItemCount(), 0);
  ASSERT_EQ(Presenter.Texts.size(), 1u);
  EXPECT_EQ(Presenter.Texts[0].rfind("Cannot connect to t" + kHead.substr(1), 0), 0u) << Presenter.Texts[0];
  EXPECT_NE(Presenter.Texts[0].find("407"), std::string::npos) << Presenter.Texts[0];
  EXPECT_TRUE(Form->BtnSettings->hasFocus());

  // The right password, entered in the proxy dialog: the list comes.
  QTimer::singleShot(0, [this] {
    TFormProxySettings* proxy = Form->ProxyForm();
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->CheckDetect->isChecked());
    EXPECT_EQ(proxy->EditServer->text(), "127.0.0.1");
    proxy->EditPassword->setText("pw");
    QTest::keyClick(proxy, Qt::Key_Return);
  });
  // The timer is queued before this click so that its lambda runs once the proxy dialog is up.
  // Accepting the dialog fetches the list again with the new password.
  Click(Form->BtnSettings);
  EXPECT_EQ(Proxy.Password, "pw");
  ASSERT_EQ(Form->ListView->topLevelItemCount(), 3);
  Select(1);
  Click(Form->BtnInstall);
  EXPECT_EQ(Status(1), "YES");
  EXPECT_TRUE(PathExists(Folder() + "New.vxcscs"));
  for (const auto& line : Server->Requests()) EXPECT_EQ(line.rfind("proxy http://schemes.invalid/", 0), 0u) << line;
}

TEST_F(SchemeDownloadForm, ASlowListIsCancelled) {
  Served.Write("1110+999+0+0.delay", "20");
  // Not Show(), which would wait for the delayed reply instead of leaving the form busy.
  Expose();
  ASSERT_TRUE(Form->Busy());
  EXPECT_TRUE(Form->BusyBar->isVisible());
  EXPECT_FALSE(Form->BtnSettings->isEnabled());
  QTest::mouseClick(Form->BtnCancel, Qt::LeftButton);
  // Checked before any event runs: cancelling takes effect within the click. The bar and the focus
  // are checked only after the queued events.
  EXPECT_FALSE(Form->Busy());
  ASSERT_TRUE(Settled());
  EXPECT_FALSE(Form->BusyBar->isVisible());
  EXPECT_EQ(Form->ListView->topLevelItemCount(), 0);
  EXPECT_TRUE(Form->BtnSettings->hasFocus());
  EXPECT_TRUE(Presenter.Texts.empty());
}

TEST_F(SchemeDownloadForm, ASlowInstallIsCancelledAndTheRowStays) {
  // Only the install reply is delayed, so Show() still gets its list.
  Served.Write("1110+999+1+2.delay", "20");
  Show();
  Select(1);
  // Clicked directly because Click() would wait until the install had ended.
  QTest::mouseClick(Form->BtnInstall, Qt::LeftButton);
  ASSERT_TRUE(Form->Busy());
  QTest::mouseClick(Form->BtnCancel, Qt::LeftButton);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Status(1), "no");
  EXPECT_EQ(Buttons(), "I--");
  EXPECT_FALSE(PathExists(Folder() + "New.vxcscs"));
  EXPECT_TRUE(Presenter.Texts.empty());
}

TEST_F(SchemeDownloadForm, RepliesTooLargeOrNamingOtherFilesWriteNothing) {
  Show();
  Select(2);
  Click(Form->BtnInstall);
  ASSERT_EQ(Presenter.Texts.size(), 1u);
  EXPECT_EQ(Presenter.Texts[0], "The reply is larger than 4 MiB.");
  EXPECT_EQ(Status(2), "no");
  EXPECT_FALSE(PathExists(Folder() + "Big.vxcscs"));

  Served.Write("1110+999+0+0", "LIST\r\n0\r\n1\r\n" + Record("9", "../Scandroft3.ini"));
  // The list is requested when the dialog is shown, so it has to be hidden before Show() can fetch
  // the new reply.
  Form->hide();
  Presenter.Texts.clear();
  Show();
  EXPECT_EQ(Form->ListView->topLevelItemCount(), 0);
  ASSERT_EQ(Presenter.Texts.size(), 1u);
  EXPECT_EQ(Presenter.Texts[0].rfind(kHead + " returned an unexpected answer.\n\nLIST\n", 0), 0u)
      << Presenter.Texts[0];
  QTest::keyClick(Form.get(), Qt::Key_Escape);
  // Where "../Scandroft3.ini" would land, seen from the scheme folder.
  EXPECT_FALSE(PathExists(Dir / "Scandroft3.ini"));
  // Only the INI.vxcscs written by the constructor is left, so neither reply added a file under
  // another name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder()), {}), 1);
}

TEST_F(SchemeDownloadForm, WithoutAServerTheKeyIsNamed) {
  Form->Download().ServerURL.clear();
  Show();
  ASSERT_EQ(Presenter.Texts.size(), 1u);
  EXPECT_NE(Presenter.Texts[0].find("\"ServerURL\" of section \"SchemeDownload\""), std::string::npos)
      << Presenter.Texts[0];
  EXPECT_TRUE(Server->Requests().empty());
}

TEST_F(SchemeDownloadForm, LinksOpenThroughTheLinkOpener) {
  Show();
  Select(0);
  TVXStringEditorControl& comments = Form->EditComments->Control();
  const std::string text = WideToUtf8(comments.Text());
  // The offset is in bytes of UTF-16 text, two for each character. The text before the link is
  // ASCII, so its UTF-8 index is also its character index: 39, plus 3 to land inside the link,
  // times 2 gives 84.
  const std::int64_t at = static_cast<std::int64_t>(text.find("http://ann.example") + 3) * 2;
  ASSERT_NE(comments.SyntaxParser(), nullptr);
  EXPECT_TRUE(comments.SyntaxParser()->ClickAt(dynamic_cast<TVXLinearEditor&>(*comments.Model()), at));
  EXPECT_EQ(Links, std::vector<std::string>{"http://ann.example"});
}

}  // namespace
}  // namespace scandroft::test
