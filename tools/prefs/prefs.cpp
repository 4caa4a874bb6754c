// prefs [--ini FILE] [--schemes DIR] lookup NAME...
// prefs [--ini FILE] [--schemes DIR] dump
//
// Loads the preferences from FILE (without --ini: the defaults), with the
// colouring schemes of DIR installed (without --schemes: those of the
// program's scheme folder), and prints, per NAME, how a file of that name
// is read and saved and which scheme colours it:
//   NAME<TAB>format<TAB>DetectXML=0|1<TAB>DetectBinary=..<TAB>DetectUnicode=..<TAB>WriteBOM=..<TAB>Scheme=NAME|none
// (the scheme's file name without ".vxcscs"), or, for dump, the store the
// preferences save, as its INI text. Exit status: 0 done, 2 bad command
// line or a store that cannot be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/foundations.h"
#include "foundations/unicode/data_format.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "editor_controls/schemes/cscs_list.h"
#include "ui/prefs/installed_schemes.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

using namespace scandroft;

namespace {

int Usage() {
  std::fputs("usage: prefs [--ini FILE] [--schemes DIR] lookup NAME...\n"
             "       prefs [--ini FILE] [--schemes DIR] dump\n",
             stderr);
  return 2;
}

std::string SchemeName(const TScandroftPrefs& prefs, const std::string& name) {
  const int index = prefs.FindScheme(name);
  if (index < 0) return "none";
  std::string file = InstalledSchemes().GetFileName(index);
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}

void Lookup(const TScandroftPrefs& prefs, const std::string& name) {
  const TDataFormatChoice choice = prefs.GetDataFormat(name);
  std::printf("%s\t%s\tDetectXML=%d\tDetectBinary=%d\tDetectUnicode=%d\tWriteBOM=%d\tScheme=%s\n",
              name.c_str(), std::string(DataFormatNames[choice.DataFormat]).c_str(),
              choice.DetectXML, choice.DetectBinary, choice.DetectUnicode,
              prefs.GetWriteBOM(name), SchemeName(prefs, name).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  InitUi();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string ini, schemes;
  std::size_t next = 0;
  while (next < args.size() && (args[next] == "--ini" || args[next] == "--schemes")) {
    if (next + 1 >= args.size()) return Usage();
    (args[next] == "--ini" ? ini : schemes) = args[next + 1];
    next += 2;
  }
  if (next >= args.size()) return Usage();
  const std::string command = args[next++];
  if (!(command == "lookup" && next < args.size()) && !(command == "dump" && next == args.size()))
    return Usage();

  if (!schemes.empty()) {
    if (!DirectoryExists(schemes)) {
      std::fprintf(stderr, "prefs: %s: no such folder\n", schemes.c_str());
      return 2;
    }
    ListInstalledSchemes(schemes);
  }
  TScandroftPrefs& prefs = *Prefs();
  prefs.SetDefaults();  // binds the schemes listed now
  if (!ini.empty()) {
    // A mistyped name must not pass for an empty store.
    if (!FileExists(ini) && !DirectoryExists(ini)) {
      std::fprintf(stderr, "prefs: %s: no such file\n", ini.c_str());
      return 2;
    }
    try {
      TMemIniFile store(ini);
      if (!store.LoadError().empty())
        std::fprintf(stderr, "prefs: %s: %s\n", ini.c_str(), store.LoadError().c_str());
      prefs.LoadPrefs(store);
    } catch (const Exception& e) {
      std::fprintf(stderr, "prefs: %s\n", e.Message().c_str());
      return 2;
    }
  }
  if (command == "dump") {
    TMemIniFile saved("");
    prefs.SavePrefs(saved);
    std::fputs(saved.ToText().c_str(), stdout);
  } else {
    for (; next < args.size(); ++next) Lookup(prefs, args[next]);
  }
  return 0;
}
