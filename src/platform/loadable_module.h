#pragma once

#include <functional>
#include <span>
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

    // Opens a library whose file image the program carries in memory, so that
    // the program stays one file. The image goes to an anonymous in-memory
    // file; where the system gives none, to a fresh file only we may read in
    // the folder `privateFolder` returns (asked only then, and refused unless
    // that folder is ours and closed to others), which is removed again once
    // the library is open. `name` names the library in errors and in the
    // process's map.
    static LoadableModule OpenFromMemory(std::span<const unsigned char> image,
                                         const std::string& name,
                                         const std::function<std::string()>& privateFolder);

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
