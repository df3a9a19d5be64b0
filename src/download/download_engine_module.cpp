// The entry point of the download engine module (download_engine.h).
#include "download/download_engine.h"
#include "download/downloader_factory.h"

extern "C" __attribute__((visibility("default"))) const DownloadEngine* VantyxDownloadEngine() {
    static const DownloadEngine engine{
        kDownloadEngineVersion, &CreateDownloader,       &WaitForDownloaders,
        &StopDownloaders,       &DecodePackagePublicKey,
    };
    return &engine;
}
