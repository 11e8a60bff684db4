// Replies of mail and FTP servers: a three-digit code, then either a blank
// and the text (the last line) or a hyphen (more lines follow). The reader
// takes whole replies out of the bytes a server sent and refuses what a
// dialogue must not go on with: a line that is not a reply line, a reply
// of more than kMaxReplyBytes, or a server that answers more than it was
// asked (bytes left over after a whole reply).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace notify {

inline constexpr std::size_t kMaxReplyBytes = 4096;

struct ServerReply {
    int code = 0;
    std::string firstLine;  // without its line end
    std::string lastLine;   // the same for a one-line reply
};

class ReplyReader {
public:
    // Mail servers repeat the code on every line of a reply; FTP servers
    // only on the first and the last, and the lines between are free text.
    enum class Grammar { Smtp, Ftp };
    enum class Status { NeedMore, Complete, Malformed, TooLong };

    explicit ReplyReader(Grammar grammar) : grammar_(grammar) {}

    void Feed(std::string_view bytes) { buffer_.append(bytes); }
    // Takes the next whole reply out of what was fed. NeedMore leaves the
    // buffer as it was; Malformed and TooLong are final for the dialogue.
    Status Next(ServerReply& out);
    // Bytes fed and not yet taken as a reply.
    bool HasPending() const { return !buffer_.empty(); }
    void Clear() { buffer_.clear(); }

private:
    Grammar grammar_;
    std::string buffer_;
};

// True when the text holds a CR or LF: a value that would end a command line
// or a header line and write one of its own.
bool HasLineBreak(std::string_view text);

// The text of a reply for an error message: its last line, control
// characters dropped, cut to 200 characters.
std::string ReplyText(const ServerReply& reply);

}  // namespace notify
