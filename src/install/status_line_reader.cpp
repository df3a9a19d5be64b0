/*
 * Splits each read at line feeds and decodes every finished line on its own with DecodeLine. The
 * unfinished tail waits in pending_ between calls. dropping_ marks an overlong line whose
 * remainder, up to its line feed, must be skipped.
 */
#include "install/status_line_reader.h"

#include "platform/code_page.h"

std::string StatusLineReader::DecodeLine(std::string_view bytes, unsigned codePage) const {
    return platform::DecodeCodePage(bytes.substr(0, kMaxLineBytes), codePage);
}

std::string StatusLineReader::Take(std::string_view read, unsigned codePage) {
    read = read.substr(0, read.find('\0'));
    std::string text;
    for (size_t feed = read.find('\n'); feed != std::string_view::npos; feed = read.find('\n')) {
        // The first line feed after a cut ends the dropped remainder, and those bytes are
        // discarded rather than decoded.
        if (dropping_) {
            dropping_ = false;
        } else {
            pending_.append(read.substr(0, feed));
            text += DecodeLine(pending_, codePage);
            text += '\n';
        }
        pending_.clear();
        read.remove_prefix(feed + 1);
    }
    if (dropping_) return text;
    pending_.append(read);
    // A tail longer than kMaxLineBytes is emitted now, cut to its first 8192 bytes, and the rest
    // of that line is skipped.
    if (pending_.size() > kMaxLineBytes) {
        text += DecodeLine(pending_, codePage);
        text += '\n';
        pending_.clear();
        dropping_ = true;
    }
    return text;
}

std::string StatusLineReader::Flush(unsigned codePage, bool outputEnded) {
    if (pending_.empty()) return {};
    size_t incomplete = 0;
    std::string text =
        platform::DecodeCodePage(pending_, codePage, outputEnded ? nullptr : &incomplete);
    // Keeps only the bytes of a cut-short character (none once the output has ended), so they go
    // before the next read.
    pending_.erase(0, pending_.size() - incomplete);
    return text;
}
