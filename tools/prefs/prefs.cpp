// prefs [--ini FILE] lookup NAME...
// prefs [--ini FILE] dump
//
// Loads the preferences from FILE (without --ini: the defaults) and prints,
// per NAME, how a file of that name is read and saved:
//   NAME<TAB>format<TAB>DetectXML=0|1<TAB>DetectBinary=..<TAB>DetectUnicode=..<TAB>WriteBOM=..
// or, for dump, the store the preferences save, as its INI text. Exit
// status: 0 done, 2 bad command line or a store that cannot be read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundations/foundations.h"
#include "foundations/unicode/data_format.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "ui/prefs/prefs.h"
#include "ui/ui.h"

using namespace scandroft;

namespace {

int Usage() {
  std::fputs("usage: prefs [--ini FILE] lookup NAME...\n       prefs [--ini FILE] dump\n", stderr);
  return 2;
}

void Lookup(const TScandroftPrefs& prefs, const std::string& name) {
  const TDataFormatChoice choice = prefs.GetDataFormat(name);
  std::printf("%s\t%s\tDetectXML=%d\tDetectBinary=%d\tDetectUnicode=%d\tWriteBOM=%d\n",
              name.c_str(), std::string(DataFormatNames[choice.DataFormat]).c_str(),
              choice.DetectXML, choice.DetectBinary, choice.DetectUnicode,
              prefs.GetWriteBOM(name));
}

}  // namespace

int main(int argc, char** argv) {
  InitFoundations();
  InitUi();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string ini;
  std::size_t next = 0;
  if (next < args.size() && args[next] == "--ini") {
    if (next + 1 >= args.size()) return Usage();
    ini = args[next + 1];
    next += 2;
  }
  if (next >= args.size()) return Usage();
  const std::string command = args[next++];
  if (!(command == "lookup" && next < args.size()) && !(command == "dump" && next == args.size()))
    return Usage();

  TScandroftPrefs& prefs = *Prefs();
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
