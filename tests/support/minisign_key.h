#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A minisign key pair made by the real minisign tool, without a password, in
// a folder of its own; it signs files the way a package's maker does.
class MinisignKey {
public:
    explicit MinisignKey(const std::string& name = "signing-key");

    // The public key as the second line of the ".pub" file holds it.
    const std::string& PublicKey() const { return publicKey_; }

    // Signs a file into `signature` (default: the file's path + ".minisig"):
    // the prehashed form, or the legacy one when asked for.
    void Sign(const std::filesystem::path& file, bool legacy = false,
              std::filesystem::path signature = {}) const;

private:
    std::filesystem::path secretKey_;
    std::string publicKey_;
};

}  // namespace testsupport
