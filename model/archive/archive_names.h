// What names tell about archives: the kind of an archive by its extension,
// member names that may become paths, and temporary file names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scandroft {

// How a file selection treats a file: akNone an ordinary file, akZip a zip
// archive (searched inside when archives are searched), akDocument a
// zip-based document (its members are always reachable).
enum TArchiveKind : std::uint8_t { akNone = 0, akZip = 1, akDocument = 2 };

// By the extension, ignoring case: .zip .jar .ear .war give akZip; .docx,
// .xps and .odb .odc .odf .odg .odi .odm .odp .ods .odt give akDocument;
// everything else akNone ("f.zip.bak", "d.oda", a name without extension).
TArchiveKind GetArchiveKind(std::string_view fileName);

// True when a member's name can stand for a path below its archive: not
// empty, not absolute, no empty, "." or ".." segment (a trailing "/" of a
// folder entry aside). Other names get no node and are never written, so no
// member can lead a path out of its folder.
bool IsSafeMemberName(std::string_view name);

// A new, empty file in the temporary folder ($TMPDIR or /tmp), created
// exclusively; its name. Raises EFCreateError when none can be made.
std::string MakeTempFileName();

}  // namespace scandroft
