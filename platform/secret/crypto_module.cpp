// The module side of the protected texts: libcrypto's functions, linked here.
#include "platform/secret/crypto_module_internal.h"

extern "C" __attribute__((visibility("default"))) const scandroft::TCryptoFunctions ScandroftCryptoFunctions = {
    RAND_bytes,
    EVP_aes_256_gcm,
    EVP_CIPHER_CTX_new,
    EVP_CIPHER_CTX_free,
    EVP_CIPHER_CTX_ctrl,
    EVP_EncryptInit_ex,
    EVP_EncryptUpdate,
    EVP_EncryptFinal_ex,
    EVP_DecryptInit_ex,
    EVP_DecryptUpdate,
    EVP_DecryptFinal_ex,
    EVP_EncodeBlock,
    EVP_DecodeBlock,
};
