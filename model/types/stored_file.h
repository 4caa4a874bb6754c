// The envelope every stored file shares: the root element with the
// format's namespace and version.
#pragma once

namespace scandroft {

inline constexpr char kStoredFileRoot[] = "mxr:scandroft";
inline constexpr char kStoredFileNamespace[] = "urn:scandroft:stored-files:3.3";
inline constexpr char kStoredFileVersion[] = "3.3";

}  // namespace scandroft
