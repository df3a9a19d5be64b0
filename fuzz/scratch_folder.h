#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

// A private folder for the targets that go through files, made once per
// process and removed when the process ends. Files are replaced with fsync, so
// the folder goes on a memory file system where there is one: runs per second
// are what finds faults.
inline const std::string& ScratchFolder() {
    // Heap-held and never freed: the exit handler below needs it after the
    // static destructors have run.
    static const std::string* const folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                 : tmp && *tmp                   ? tmp
                                                                 : "/tmp";
        std::string pattern = base + "/vantyx-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ScratchFolder(), ignored);
        });
        return new std::string(pattern);
    }();
    return *folder;
}
