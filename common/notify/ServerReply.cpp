#include "common/notify/ServerReply.h"

namespace notify {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ddd", "ddd text" or "ddd-text" with a first digit of 1 to 5.
bool IsReplyLine(std::string_view line) {
    if (line.size() < 3 || line[0] < '1' || line[0] > '5' || !IsDigit(line[1]) || !IsDigit(line[2]))
        return false;
    return line.size() == 3 || line[3] == ' ' || line[3] == '-';
}

bool EndsReply(std::string_view line) {
    return line.size() == 3 || line[3] == ' ';
}

}  // namespace

ReplyReader::Status ReplyReader::Next(ServerReply& out) {
    std::size_t pos = 0;
    std::string_view code;
    std::string_view first;
    for (;;) {
        const std::size_t eol = buffer_.find('\n', pos);
        if (eol == std::string::npos)
            return buffer_.size() > kMaxReplyBytes ? Status::TooLong : Status::NeedMore;
        if (eol + 1 > kMaxReplyBytes) return Status::TooLong;
        std::string_view line(buffer_.data() + pos, eol - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        bool last = false;
        if (pos == 0) {
            if (!IsReplyLine(line)) return Status::Malformed;
            code = line.substr(0, 3);
            first = line;
            last = EndsReply(line);
        } else if (grammar_ == Grammar::Smtp) {
            if (!IsReplyLine(line) || line.substr(0, 3) != code) return Status::Malformed;
            last = EndsReply(line);
        } else {
            last = IsReplyLine(line) && line.substr(0, 3) == code && EndsReply(line);
        }
        if (last) {
            out.code = std::stoi(std::string(code));
            out.firstLine = std::string(first);
            out.lastLine = std::string(line);
            buffer_.erase(0, eol + 1);
            return Status::Complete;
        }
        pos = eol + 1;
    }
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string ReplyText(const ServerReply& reply) {
    std::string text;
    for (char c : reply.lastLine) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) text += c;
        if (text.size() == 200) break;
    }
    return text;
}

}  // namespace notify
