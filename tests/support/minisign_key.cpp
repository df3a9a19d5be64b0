/*
 * Runs the minisign tool to make a key pair in a folder from NewFolder and to sign files with that
 * pair. Any non-zero exit becomes a runtime_error carrying the tool's standard error.
 */
#include "support/minisign_key.h"

#include <sstream>
#include <stdexcept>

#include "support/run_process.h"
#include "support/test_folder.h"

namespace testsupport {

MinisignKey::MinisignKey(const std::string& name) {
    const std::filesystem::path folder = NewFolder(name);
    secretKey_ = folder / "key.key";
    const std::filesystem::path publicKey = folder / "key.pub";
    const auto result =
        RunProcess({"minisign", "-G", "-W", "-p", publicKey.string(), "-s", secretKey_.string()});
    if (result.exitCode != 0) throw std::runtime_error("minisign -G: " + result.err);
    std::istringstream lines(ReadFile(publicKey));
    std::getline(lines, publicKey_);
    // The .pub file's first line is a comment, so the second read leaves the key line in
    // publicKey_.
    std::getline(lines, publicKey_);
}

void MinisignKey::Sign(const std::filesystem::path& file, bool legacy,
                       std::filesystem::path signature) const {
    if (signature.empty()) signature = file.string() + ".minisig";
    std::vector<std::string> argv = {"minisign", "-S",          "-s", secretKey_.string(),
                                     "-m",       file.string(), "-x", signature.string()};
    // -l asks for the legacy, non-prehashed signature.
    if (legacy) argv.push_back("-l");
    const auto result = RunProcess(argv);
    if (result.exitCode != 0) throw std::runtime_error("minisign -S: " + result.err);
}

}  // namespace testsupport
