#pragma once

#include <string>
#include <string_view>

// Turns what a package or an uninstaller writes on its standard output, one
// read at a time, into decoded status text. Each line is decoded on its own,
// so bytes that are no text in one line cost no other line (they become
// U+FFFD); a line that a read cut apart is joined with its rest from the next
// read. The text handed out is always well-formed UTF-8.
class StatusLineReader {
public:
    // A line is cut after this many bytes and the rest of it, up to its line
    // feed, is dropped; no value the protocol accepts is that long.
    static constexpr size_t kMaxLineBytes = 8192;

    // Takes the bytes of one read, up to its first NUL byte. Returns the
    // lines it completes, decoded with the code page, each ended by a line
    // feed; keeps the unfinished line at its end.
    std::string Take(std::string_view read, unsigned codePage);

    // The unfinished line kept so far, decoded, for when nothing more comes
    // for now: the line is then read as it is, and what comes later starts a
    // new one. A character cut short at its end is kept back to go before
    // the next read's bytes, unless the output has ended.
    std::string Flush(unsigned codePage, bool outputEnded);

    // Whether bytes of an unfinished line are kept.
    bool HasPending() const { return !pending_.empty(); }

private:
    std::string DecodeLine(std::string_view bytes, unsigned codePage) const;

    std::string pending_;    // the unfinished line's bytes
    bool dropping_ = false;  // inside the rest of a line that was cut
};
