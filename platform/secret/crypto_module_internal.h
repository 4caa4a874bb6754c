// The interface between the protected texts and the module that links
// libcrypto (libscandroft_crypto.so): the crypto library is loaded when a
// secret is first protected or read, not at the start of every run. The
// module hands over libcrypto's own functions.
#pragma once

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace scandroft {

inline constexpr const char* kCryptoModuleFile = "libscandroft_crypto.so";
inline constexpr const char* kCryptoModuleEntry = "ScandroftCryptoFunctions";

struct TCryptoFunctions {
  decltype(&RAND_bytes) RandBytes;
  decltype(&EVP_aes_256_gcm) Aes256Gcm;
  decltype(&EVP_CIPHER_CTX_new) CipherCtxNew;
  decltype(&EVP_CIPHER_CTX_free) CipherCtxFree;
  decltype(&EVP_CIPHER_CTX_ctrl) CipherCtxCtrl;
  decltype(&EVP_EncryptInit_ex) EncryptInit;
  decltype(&EVP_EncryptUpdate) EncryptUpdate;
  decltype(&EVP_EncryptFinal_ex) EncryptFinal;
  decltype(&EVP_DecryptInit_ex) DecryptInit;
  decltype(&EVP_DecryptUpdate) DecryptUpdate;
  decltype(&EVP_DecryptFinal_ex) DecryptFinal;
  decltype(&EVP_EncodeBlock) EncodeBlock;
  decltype(&EVP_DecodeBlock) DecodeBlock;
};

}  // namespace scandroft
