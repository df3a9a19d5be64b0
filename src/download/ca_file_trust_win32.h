#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <string>

// The certificate authorities of a CA file (PEM, one or more certificates),
// which stand in for the system's for a client that is given one: a server's
// certificate is trusted when its chain ends at one of them and has no other
// fault (a bad signature, a certificate outside its dates or its use).
// WinHTTP's own check still looks at the server's name and the dates; this
// one replaces only its choice of authorities.
class CaFileTrust {
public:
    explicit CaFileTrust(const std::string& path);
    ~CaFileTrust();
    CaFileTrust(const CaFileTrust&) = delete;
    CaFileTrust& operator=(const CaFileTrust&) = delete;

    // False when the file could not be read or holds no certificate; then
    // nothing is trusted.
    bool Loaded() const { return count_ > 0; }
    bool Trusts(PCCERT_CONTEXT certificate) const;

private:
    HCERTSTORE store_ = nullptr;
    int count_ = 0;
};
