#pragma once

#include <string>

namespace platform {

// A shared library opened while the program runs (dlopen, LoadLibraryW), for
// parts the program needs only some of the time. A module once opened stays
// loaded until the process ends, so the entry points taken from it never dangle.
class LoadableModule {
public:
    // Opens the library at `path` and binds all its symbols at once; on failure
    // an empty module whose Error() says why.
    static LoadableModule Open(const std::string& path);

    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The address of an exported symbol; nullptr, with Error() set, when the
    // module has none of that name.
    void* Symbol(const char* name);

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace platform
