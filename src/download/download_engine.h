#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/install_events.h"
#include "download/download_settings.h"
#include "download/downloader.h"
#include "download/package_signature.h"

// The download engine as a module of its own: the downloaders with the HTTP
// stacks and the cryptography they need (libcurl, libsoup, OpenSSL), which the
// window does not need before the user starts an installation. The installer
// carries the module's file inside itself, so that it stays one file, and
// opens it from memory on the first call of the functions of
// downloader_factory.h or of DecodePackagePublicKey
// (download_engine_loader.cpp); other programs and the tests link the engine
// in directly.
//
// The module is built with the program from the same sources, so the table
// passes C++ types as they are; the version tells a module of another build.
struct DownloadEngine {
    int version;
    CDownloader* (*createDownloader)(int32_t downloadType, EventCallback callback, std::string url,
                                     std::string packagePath, DownloadSettings settings);
    void (*waitForDownloaders)();
    void (*stopDownloaders)();
    std::optional<PackagePublicKey> (*decodePackagePublicKey)(std::string_view text);
};

// Changes whenever the table or a type it passes changes.
inline constexpr int kDownloadEngineVersion = 1;

// The module's name (in errors, and in the process's map once it is loaded)
// and its one export: a function without arguments that returns the engine's
// table.
inline constexpr const char* kDownloadEngineFileName = "vantyx-download-engine.so";
inline constexpr const char* kDownloadEngineEntry = "VantyxDownloadEngine";
using DownloadEngineEntry = const DownloadEngine* (*)();
