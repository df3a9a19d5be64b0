#pragma once

#include <cstdint>
#include <string>

#include "app/install_events.h"
#include "download/download_settings.h"
#include "download/downloader.h"

// The downloader for a configured download type: 2 the one on the system's
// HTTP stack, 3 the segmented one, any other value the single-stream one. The
// downloader lives until the process ends (its threads may still be running
// when its user is gone), so it is kept in a process-wide list and never
// destroyed.
CDownloader* CreateDownloader(int32_t downloadType, EventCallback callback, std::string url,
                              std::string packagePath,
                              DownloadSettings settings = DownloadSettings::FromConfig());

// Waits until no downloader made by CreateDownloader is running, then
// removes the temporary files that failed runs kept for a new attempt in this
// process; for programs that end after the final event (a later process
// starts its downloads afresh).
void WaitForDownloaders();

// Stops every downloader made by CreateDownloader (CDownloader::Stop: runs
// end at once and leave no files); for a program that ends without needing
// their downloads. Not from inside a downloader's EventCallback.
void StopDownloaders();

// Why the downloaders cannot be had in this process: empty when they can. The
// installer loads them as a module (download_engine.h), which may fail; where
// they are linked in, they always can.
std::string DownloadEngineFailure();
