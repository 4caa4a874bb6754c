#include "platform/secret/protected_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/environment.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/program_module.h"
#include "platform/secret/crypto_module_internal.h"

namespace scandroft {

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
using TKey = std::array<unsigned char, kKeySize>;

// libcrypto from its module, beside the program or where the build put it;
// kept for the process's life. Null when it does not load, with the reason
// in failure.
const TCryptoFunctions* CryptoModule(std::string& failure) {
  return ProgramModuleEntry<const TCryptoFunctions>(
      kCryptoModuleFile, [] { return std::vector<std::string>{ProgramFolder(), SCANDROFT_MODULE_DIR}; },
      kCryptoModuleEntry, failure);
}

const TCryptoFunctions& Crypto() {
  std::string failure;
  const TCryptoFunctions* functions = CryptoModule(failure);
  if (!functions) throw Exception("Secrets cannot be protected: %s", {failure});
  return *functions;
}

enum class TKeyState { Missing, Private, Exposed };

// The key file read without following a link and without waiting: a FIFO
// or anything else but a regular file of a key's size is no key (Missing).
// Exposed: others may read it, so what it protects is no longer private.
TKeyState ReadKey(const std::string& path, TKey& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return TKeyState::Missing;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeySize) &&
            ::read(fd, key.data(), kKeySize) == static_cast<ssize_t>(kKeySize);
  ::close(fd);
  if (!ok) return TKeyState::Missing;
  return (st.st_mode & 077) ? TKeyState::Exposed : TKeyState::Private;
}

// Makes a new key file (mode 0600, in place only when complete) and returns
// the key that is in place afterwards: ours, or one another process made
// first. A damaged file is replaced: what it protected was lost already.
// With replace, ours goes in place whatever stands there (an exposed key).
TKey MakeKey(const std::string& path, bool replace = false) {
  std::string folder = path.substr(0, path.rfind('/') + 1);
  if (!ForceDirectories(folder)) RaiseLastOSError(errno, folder);
  TKey key{};
  if (Crypto().RandBytes(key.data(), static_cast<int>(key.size())) != 1)
    throw Exception("No random key could be made for %s.", {path});
  std::string temp = path + ".new-" + std::to_string(::getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) RaiseLastOSError(errno, temp);
  bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  int error = errno;
  ::close(fd);
  if (!written) {
    ::unlink(temp.c_str());
    RaiseLastOSError(error, path);
  }
  TKey existing{};
  if (replace || ::link(temp.c_str(), path.c_str()) != 0) {
    if (!replace && errno == EEXIST && ReadKey(path, existing) == TKeyState::Private) {
      ::unlink(temp.c_str());
      return existing;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      error = errno;
      ::unlink(temp.c_str());
      RaiseLastOSError(error, path);
    }
    return key;
  }
  ::unlink(temp.c_str());
  return key;
}

struct TCipherDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { Crypto().CipherCtxFree(ctx); }
};
using TCipher = std::unique_ptr<EVP_CIPHER_CTX, TCipherDeleter>;

std::string Base64Encode(const std::vector<unsigned char>& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = Crypto().EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                          static_cast<int>(bytes.size()));
  out.resize(n);
  return out;
}

// False for text that is not base64.
bool Base64Decode(const std::string& text, std::vector<unsigned char>& bytes) {
  if (text.empty() || text.size() % 4 != 0) return false;
  bytes.assign(3 * text.size() / 4 + 1, 0);
  int n = Crypto().DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return false;
  std::size_t padding = 0;
  if (text.back() == '=') ++padding;
  if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
  bytes.resize(static_cast<std::size_t>(n) - padding);
  return true;
}

}  // namespace

std::string ProtectionKeyFile() { return UserConfigFolder() + "/Scandroft/secret.key"; }

bool IsProtectedText(const std::string& stored) {
  return stored.compare(0, std::strlen(kProtectedPrefix), kProtectedPrefix) == 0;
}

namespace {

// The protected form of plain under key; the key is wiped afterwards.
std::string Protect(const std::string& plain, TKey& key) {
  std::vector<unsigned char> out(kNonceSize + plain.size() + kTagSize);
  if (Crypto().RandBytes(out.data(), static_cast<int>(kNonceSize)) != 1)
    throw Exception("No random nonce could be made.");
  TCipher ctx(Crypto().CipherCtxNew());
  int len = 0, total = 0;
  bool ok = ctx &&
            Crypto().EncryptInit(ctx.get(), Crypto().Aes256Gcm(), nullptr, key.data(), out.data()) == 1 &&
            Crypto().EncryptUpdate(ctx.get(), out.data() + kNonceSize, &len,
                              reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1;
  total = len;
  ok = ok && Crypto().EncryptFinal(ctx.get(), out.data() + kNonceSize + total, &len) == 1;
  total += len;
  ok = ok && Crypto().CipherCtxCtrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                                 out.data() + kNonceSize + total) == 1;
  key.fill(0);
  if (!ok) throw Exception("The text could not be protected.");
  return kProtectedPrefix + Base64Encode(out);
}

// The plain text under key, or false when it does not decrypt; the key is
// wiped afterwards.
bool Unprotect(std::vector<unsigned char>& bytes, TKey& key, std::string& plain) {
  std::size_t textSize = bytes.size() - kNonceSize - kTagSize;
  plain.assign(textSize, '\0');
  TCipher ctx(Crypto().CipherCtxNew());
  int len = 0;
  bool ok = ctx &&
            Crypto().DecryptInit(ctx.get(), Crypto().Aes256Gcm(), nullptr, key.data(), bytes.data()) == 1 &&
            Crypto().DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                              bytes.data() + kNonceSize, static_cast<int>(textSize)) == 1 &&
            Crypto().CipherCtxCtrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                                bytes.data() + kNonceSize + textSize) == 1 &&
            Crypto().DecryptFinal(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
  key.fill(0);
  if (!ok) plain.clear();
  return ok;
}

}  // namespace

std::string ProtectText(const std::string& plain) {
  if (plain.empty()) return {};
  std::string path = ProtectionKeyFile();
  TKey key{};
  switch (ReadKey(path, key)) {
    case TKeyState::Private: break;
    case TKeyState::Missing: key = MakeKey(path); break;
    case TKeyState::Exposed: key = MakeKey(path, true); break;
  }
  return Protect(plain, key);
}

std::string UnprotectText(const std::string& stored, std::string* renewed) {
  if (renewed) renewed->clear();
  if (!IsProtectedText(stored)) return stored;
  // Without the crypto library nothing decrypts: as for another key.
  if (std::string failure; !CryptoModule(failure)) return {};
  std::vector<unsigned char> bytes;
  if (!Base64Decode(stored.substr(std::strlen(kProtectedPrefix)), bytes) ||
      bytes.size() < kNonceSize + kTagSize)
    return {};
  const std::string path = ProtectionKeyFile();
  TKey key{};
  const TKeyState state = ReadKey(path, key);
  std::string plain;
  if (state == TKeyState::Missing || !Unprotect(bytes, key, plain)) return {};
  // Whoever read the key could decrypt what it protects: a new key takes
  // its place and the text is protected again, for the caller to store.
  if (state == TKeyState::Exposed && renewed) {
    TKey fresh = MakeKey(path, true);
    *renewed = Protect(plain, fresh);
  }
  return plain;
}

}  // namespace scandroft
