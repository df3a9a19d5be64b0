#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// Package signatures in minisign's format, checked against a public key the
// distributor pinned. The key is the second line of minisign's ".pub" file:
// base64 of "Ed", an 8-byte key id and a 32-byte Ed25519 key. A signature
// file has four lines:
//
//   untrusted comment: <text>
//   base64 of the algorithm ("ED": Ed25519 over the file's BLAKE2b-512, the
//     default; "Ed": Ed25519 over the file itself, the legacy form), the key
//     id and the 64-byte signature
//   trusted comment: <text>
//   base64 of the 64-byte global signature over the signature and the
//     trusted comment's text
//
// Ed25519 and BLAKE2b are OpenSSL's.

// A pinned key that does not decode: the installer says so and does nothing.
inline constexpr const char* kUndecodablePackageKeyText =
    "vantyx-installer: the package public key (PackagePublicKey, -packagepublickey=) does not "
    "decode; give the second line of the key's minisign .pub file";

struct PackagePublicKey {
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 32> key{};
};

// The key of a ".pub" file's second line, blanks around it ignored; nothing
// when the text is not one.
std::optional<PackagePublicKey> DecodePackagePublicKey(std::string_view text);

struct PackageSignature {
    bool prehashed = true;  // "ED"; false for the legacy "Ed"
    std::array<unsigned char, 8> keyId{};
    std::array<unsigned char, 64> signature{};
    std::string trustedComment;  // the text after "trusted comment: "
    std::array<unsigned char, 64> globalSignature{};
};

// A signature file's content; nothing when it is not one, with the reason in
// `error`.
std::optional<PackageSignature> ParsePackageSignature(std::string_view text, std::string& error);

// The checks a signature passes through, in order; the first that fails is
// the verdict.
enum class SignatureCheck {
    kValid,
    kWrongKey,           // made with another key than the pinned one
    kBadSignature,       // does not verify over the package
    kBadTrustedComment,  // the global signature does not verify
    kUnreadablePackage,
};
const char* SignatureCheckText(SignatureCheck check);

// Checks a package's signature against the pinned key. The prehashed form is
// verified over `blake2b`, the package's BLAKE2b-512 taken while it arrived
// (64 bytes; when empty, the file is hashed here); the legacy form signs the
// file's bytes themselves, so the file is read back once for it.
SignatureCheck VerifyPackageSignature(const PackagePublicKey& key,
                                      const PackageSignature& signature,
                                      const std::string& packagePath, std::string_view blake2b);
