// Secrets kept in the settings store (the proxy password) in a form that is
// no use away from the user's account: "protected:" and the base64 of
// AES-256-GCM output (a 12-byte nonce, the cipher text, the 16-byte tag)
// under a random key of the user's own, in a file of mode 0600 in the
// user's config folder (never beside a portable program, so a copied
// settings file carries no usable password).
#pragma once

#include <string>

namespace scandroft {

inline constexpr char kProtectedPrefix[] = "protected:";

// True for a stored value in the protected form (by its mark).
bool IsProtectedText(const std::string& stored);
// The protected form of plain; an empty text stays empty. Makes the key
// file on first use. Raises EOSError / EFCreateError when the key cannot
// be read or made.
std::string ProtectText(const std::string& plain);
// The plain text of a stored value: an unmarked value is plain already; a
// marked one that does not decrypt (another key, damaged) gives empty.
// The key file must be a regular file (a FIFO or a link is no key). A key
// that others could read is replaced by a new one when renewed is given:
// *renewed then holds the text protected under the new key, which the
// caller stores in place of stored (empty otherwise). ProtectText always
// replaces such a key. Raises as ProtectText when the new key cannot be
// made.
std::string UnprotectText(const std::string& stored, std::string* renewed = nullptr);

// The key file: UserConfigFolder() + "/Scandroft/secret.key".
std::string ProtectionKeyFile();

}  // namespace scandroft
