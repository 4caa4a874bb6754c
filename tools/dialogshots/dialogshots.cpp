// dialogshots OUT_DIR
//
// Shows the proxy dialog and the scheme download dialog with sample
// settings and a sample list (from a client that answers from memory, so
// nothing goes on the network) and saves each as OUT_DIR/<name>.png:
// proxy-settings.png, scheme-download.png. Run under a display
// (tools/dialog_shots.sh starts Xvfb). Exit status 0, or 2 on a bad
// command line or a shot that cannot be saved.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPixmap>
#include <QTreeWidget>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "editor_controls/qt/qt_dispatcher_pump.h"
#include "editor_controls/schemes/cscs_list.h"
#include "foundations/foundations.h"
#include "platform/http_interface.h"
#include "ui/prefs/proxy_settings.h"
#include "ui/qt/proxy_settings_form.h"
#include "ui/qt/scheme_download_form.h"
#include "tools/shots/shots.h"
#include "ui/ui.h"

using namespace scandroft;

namespace {

// Ignores the proxy, login and user agent it is given and answers any address with the same list,
// so the picture does not depend on a server.
class TSampleClient : public IHttpClient {
 public:
  void SetUserAgent(const std::string&) override {}
  void ClearProxy() override {}
  void SetProxy(const std::string&, int) override {}
  void SetProxyLogin(const std::string&, const std::string&) override {}
  std::string Get(const std::string&) override {
    std::string reply = "LIST\r\n0\r\n4\r\n";
    auto record = [&](const char* id, const char* caption, const char* type, const char* author,
                      const char* site, const char* mail, const char* file, const char* version,
                      const char* date, const char* text) {
      // A record is eleven lines told apart only by position: the ten arguments, with a fixed
      // blank line between mail and file. An empty argument must still give its blank line, or the
      // later ones would move up. Record 11 thus has three blank lines between its author and its
      // file.
      for (const char* line : {id, caption, type, author, site, mail, "", file, version, date, text})
        reply += std::string(line) + "\r\n";
    };
    record("11", "C++", "Source code", "Scandroft", "", "", "C++.vxcscs", "1.2", "2006-08-30",
           "C and C++ sources and headers.");
    record("12", "Pascal", "Source code", "Ann Example", "http://www.example.org/pascal",
           "ann@example.org", "Pascal.vxcscs", "1.0", "2006-07-14",
           "Pascal and Delphi units, with compiler directives.§§§Comments in (* *) and { } fold.");
    record("13", "INI", "Settings", "Scandroft", "", "", "INI.vxcscs", "1.1", "2006-09-01",
           "Sections, keys, values and comments.");
    record("14", "Perl", "Script", "Bob Example", "http://www.example.net/", "", "Perl.vxcscs", "0.9",
           "2006-05-02", "Perl scripts and modules.");
    return reply;
  }
  void Cancel() override {}
};

bool Save(QWidget& widget, const std::string& folder, const char* name) {
  return SaveShot(widget, folder + "/" + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: dialogshots OUT_DIR\n", stderr);
    return 2;
  }
  const std::string out = argv[1];
  InitFoundations();
  InitUi();
  // Qt needs the application object before any widget is made, so both forms come after it.
  QApplication app(argc, argv);
  PumpDispatcherFromQt();

  // Declared before both forms and so destroyed after them; proxyForm keeps only a pointer to it,
  // and the download form is built from the same values.
  TProxySettings proxy{TProxySettings::TNoDetection{}};
  proxy.AutoDetect = false;
  proxy.UseProxy = true;
  proxy.ProxyServer = "proxy.example.org";
  proxy.ProxyPort = 3128;
  proxy.UseLogin = true;
  proxy.UserName = "ann";
  proxy.Password = "sample";
  TFormProxySettings proxyForm;
  // Set before show(), so the form has the sample values by the time it is drawn.
  proxyForm.Settings = &proxy;
  proxyForm.show();
  bool ok = Save(proxyForm, out, "proxy-settings.png");
  proxyForm.hide();

  TCSCSList schemes(SCANDROFT_SCHEME_DIR);
  TFormCSCSGet download(schemes, proxy);
  download.Download().ServerURL = "http://schemes.example.org/cgi-bin/cscsget3";
  // The client factory must be in place before show(), so that a download begun by showing the
  // dialog already gets the sample client.
  download.MakeClient = [] { return std::make_unique<TSampleClient>(); };
  download.show();
  // The list has to arrive before a row is picked and the picture taken; right after show() the
  // download may still be running.
  WaitUntil([&] { return !download.Busy(); });
  Settle();
  // Rows count from 0, so this selects the second one. With fewer than two rows topLevelItem(1) is
  // null and nothing would be selected.
  download.ListView->setCurrentItem(download.ListView->topLevelItem(1));
  // Save stands left of the && so that this shot is taken even when the first one failed. A failed
  // first shot still leaves ok false, and the exit status is 2.
  ok = Save(download, out, "scheme-download.png") && ok;
  download.hide();
  // Stopped while the application and both forms still exist; they are destroyed only when main
  // returns.
  StopPumpingDispatcher();
  return ok ? 0 : 2;
}
