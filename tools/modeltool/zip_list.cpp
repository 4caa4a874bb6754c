// modeltool zip-ls PATH: one line per member, "size<TAB>date<TAB>path",
// where a member of a nested archive has its path inside the top archive
// ("inner.zip::c.txt"). PATH may itself name a nested archive.
#include <cstdio>
#include <string>

#include "model/archive/archive_list.h"
#include "model/archive/archive_names.h"
#include "model/archive/listed_zip.h"
#include "platform/datetime.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

namespace {

// Lists the archive at path; prefix goes before each member name. False
// when a nested archive could not be read.
bool ListArchive(const std::string& path, const std::string& prefix) {
  TListedVCLZip* zip = ArchiveList().OpenArchive(path, false);
  if (!zip) throw EZipError("There is no archive \"%s\"", {path});
  bool ok = true;
  std::vector<std::string> nested;
  for (int i = 0; i < zip->Count(); ++i) {
    const std::string name = zip->FullName(i);
    Print(std::to_string(zip->UncompressedSize(i)) + "\t" +
          FormatDateTime("yyyy-mm-dd hh:nn:ss", zip->DateTime(i)) + "\t" + prefix + name + "\n");
    if (name.back() != '/' && GetArchiveKind(name) != akNone) nested.push_back(name);
  }
  for (const std::string& name : nested) {
    try {
      ok = ListArchive(path + "::" + name, prefix + name + "::") && ok;
    } catch (const EZipError& error) {
      std::fprintf(stderr, "modeltool: %s\n", error.Message().c_str());
      ok = false;
    }
  }
  ArchiveList().ReleaseArchive(zip, false);
  return ok;
}

}  // namespace

int ZipListCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  return ListArchive(args[0], "") ? 0 : 1;
}

}  // namespace scandroft::modeltool
