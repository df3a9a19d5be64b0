// make-skin-archive: packs a staged skin folder into a 7z archive (LZMA2,
// solid, one block) with its files in the order the installer needs them.
//
//   make-skin-archive ARCHIVE STAGE [--dense] [--last FOLDER]...
//
// Without --dense the archive takes every file but the double-density pictures
// ("name@2x.png"); with it, those pictures alone. In a solid block an entry can
// only be read after everything stored before it, and the installer hands
// entries out while the rest is still being unpacked: so the layouts and texts
// come first, then the pictures, and the folders named by --last (the frames of
// an animation that only a later page plays) at the end. Within each group the
// order is by name, and every entry gets the same time stamp, so the same
// stage always gives the same bytes.
//
// Written with libarchive rather than 7zz, which sorts a solid block's files
// by name whatever order they are given in.

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path archive;
    fs::path stage;
    bool dense = false;
    std::vector<std::string> last;
};

bool IsDensePicture(const std::string& name) {
    const std::string suffix = "@2x.png";
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Smaller keys are stored first.
std::tuple<int, std::string> OrderKey(const Options& options, const std::string& name) {
    for (const std::string& folder : options.last) {
        if (name.starts_with(folder + "/")) return {2, name};
    }
    const std::string extension = fs::path(name).extension().string();
    return {extension == ".png" ? 1 : 0, name};
}

bool Fail(archive* writer, const std::string& what) {
    std::fprintf(stderr, "make-skin-archive: %s: %s\n", what.c_str(),
                 writer ? archive_error_string(writer) : "");
    return false;
}

bool AddEntry(archive* writer, const std::string& name, const fs::path& path, bool folder) {
    std::string data;
    if (!folder) {
        std::ifstream in(path, std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return Fail(nullptr, "cannot read " + path.string());
    }
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname_utf8(entry, name.c_str());
    archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(entry, folder ? 0755 : 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(data.size()));
    archive_entry_set_mtime(entry, 0, 0);
    bool ok = archive_write_header(writer, entry) == ARCHIVE_OK;
    if (ok && !data.empty()) {
        ok = archive_write_data(writer, data.data(), data.size()) ==
             static_cast<la_ssize_t>(data.size());
    }
    archive_entry_free(entry);
    return ok || Fail(writer, "cannot store " + name);
}

bool Pack(const Options& options) {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(options.stage)) {
        const std::string name = item.path().lexically_relative(options.stage).generic_string();
        if (item.is_directory()) {
            folders.push_back(name);
        } else if (item.is_regular_file() && IsDensePicture(name) == options.dense) {
            files.push_back(name);
        }
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end(), [&options](const auto& a, const auto& b) {
        return OrderKey(options, a) < OrderKey(options, b);
    });

    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    // Level 1 keeps the dictionary at 1 MiB, which bounds what unpacking allocates;
    // the pictures are compressed already, so a larger one gains under 1 %.
    bool ok =
        archive_write_set_options(writer, "compression=lzma2,compression-level=1") == ARCHIVE_OK ||
        Fail(writer, "cannot choose LZMA2");
    fs::remove(options.archive);
    ok = ok && (archive_write_open_filename(writer, options.archive.c_str()) == ARCHIVE_OK ||
                Fail(writer, "cannot create " + options.archive.string()));
    for (const std::string& name : folders) {
        ok = ok && AddEntry(writer, name, options.stage / name, true);
    }
    for (const std::string& name : files) {
        ok = ok && AddEntry(writer, name, options.stage / name, false);
    }
    ok = (archive_write_close(writer) == ARCHIVE_OK || Fail(writer, "cannot finish")) && ok;
    archive_write_free(writer);
    if (!ok) fs::remove(options.archive);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--dense") {
            options.dense = true;
        } else if (argument == "--last" && i + 1 < argc) {
            options.last.push_back(argv[++i]);
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2) {
        std::fprintf(stderr,
                     "usage: make-skin-archive ARCHIVE STAGE [--dense] [--last FOLDER]...\n");
        return 2;
    }
    options.archive = positional[0];
    options.stage = positional[1];
    try {
        return Pack(options) ? 0 : 1;
    } catch (const fs::filesystem_error& error) {
        std::fprintf(stderr, "make-skin-archive: %s\n", error.what());
        return 1;
    }
}
