// Run inside a private session bus with an unlocked keyring: seals with a new key, which must go
// to the keyring and not to the key file, then opens it again on a second start.
// Exit codes: 0 passed, 77 no keyring answered (the caller skips), 1 failed.

#include "platform/crypto/CryptoUserKeyCipher.h"

#include <QCoreApplication>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    using quorvik::crypto::CryptoUserKeyCipher;
    if (argc != 2) {
        return 1;
    }
    QCoreApplication application(argc, argv);
    const CryptoUserKeyCipher::Options options{argv[1], std::chrono::seconds(20)};

    CryptoUserKeyCipher first(quorvik::crypto::MakeDesktopKeyring(), options);
    first.StartFetch();
    auto sealed = first.Seal("secret", "quorvik-password-v1");
    if (first.Source() == CryptoUserKeyCipher::KeySource::KeyFile) {
        std::puts("no keyring answered");
        return 77;
    }
    if (!sealed || first.Source() != CryptoUserKeyCipher::KeySource::Keyring) {
        std::puts("first start has no key");
        return 1;
    }
    if (::access(argv[1], F_OK) == 0) {
        std::puts("a key file was written although the keyring stored the key");
        return 1;
    }
    CryptoUserKeyCipher second(quorvik::crypto::MakeDesktopKeyring(), options);
    auto opened = second.Open(*sealed, "quorvik-password-v1");
    if (second.Source() != CryptoUserKeyCipher::KeySource::Keyring || opened != "secret") {
        std::puts("second start could not open the first one's text");
        return 1;
    }
    std::puts("round trip through the keyring");
    return 0;
}
