#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// Text that came from a file, made safe for a terminal: the control characters (C0 except tab
// and line feed, DEL, and C1 in UTF-8) are written as \xNN or \u0080…\u009F, so that a file's
// text cannot move the cursor, retitle the window or hide what was written before it. The
// bidirectional embeddings, overrides and isolates (U+202A…U+202E, U+2066…U+2069) are written
// as \u202A …, so that a name cannot show its bytes in another order than they stand.
std::string EscapeControls(std::string_view text);

// An output stream that writes to another one line by line, every line escaped.
class TEscapingStream : public std::ostream {
public:
    explicit TEscapingStream(std::ostream& target);
    ~TEscapingStream() override;

private:
    class TBuffer : public std::streambuf {
    public:
        explicit TBuffer(std::ostream& target) : FTarget(target) {}
        // Writes what is pending, escaped; a line cut by a flush is escaped in two parts,
        // which never splits a character: both ends of a flush are the caller's.
        int sync() override;

    protected:
        int overflow(int c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;

    private:
        std::ostream& FTarget;
        std::string FPending;
    };
    TBuffer FBuffer;
};
