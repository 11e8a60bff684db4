#include "session/media/POS.h"

#include <pugixml.hpp>

#include <cctype>
#include <cstring>
#include <memory>
#include <utility>

// One substitution: every `original` inside a piece becomes `substitute`.
struct PosRule {
    std::vector<uint8_t> original, substitute;
};

struct PosFilter {
    std::vector<uint8_t> start, end, lineEnd;
    std::vector<PosRule> tags;  // in document order
    bool lineMode = false;
    PosOutput output = nullptr;
    void* context = nullptr;
    std::vector<uint8_t> piece;
    bool open = false;
    bool overflow = false;
};

namespace {

bool Matches(const uint8_t* p, std::size_t rest, const std::vector<uint8_t>& tag) {
    return rest >= tag.size() && std::memcmp(p, tag.data(), tag.size()) == 0;
}
// The data ends inside what may still become the tag.
bool EndsInside(const uint8_t* p, std::size_t rest, const std::vector<uint8_t>& tag) {
    return rest < tag.size() && std::memcmp(p, tag.data(), rest) == 0;
}

void Append(PosFilter& f, const uint8_t* bytes, std::size_t n) {
    if (f.overflow) return;
    if (f.piece.size() + n > kPosMaxPiece) {
        f.overflow = true;  // the whole piece is dropped
        f.piece.clear();
        f.piece.shrink_to_fit();
        return;
    }
    f.piece.insert(f.piece.end(), bytes, bytes + n);
}

void Emit(PosFilter& f) {
    if (!f.overflow && !f.piece.empty() && f.output) f.output(f.context, f.piece.data(), f.piece.size());
    f.piece.clear();
    f.overflow = false;
    f.open = false;
}

void Begin(PosFilter& f) {
    f.piece.clear();
    f.overflow = false;
    f.open = true;
    Append(f, f.start.data(), f.start.size());
}

// A piece that a new StartTag interrupts: in line mode only its whole lines.
void EndInterrupted(PosFilter& f) {
    if (f.lineMode && !f.overflow && f.piece.size() >= f.lineEnd.size()) {
        for (std::size_t i = f.piece.size() - f.lineEnd.size() + 1; i-- > 0;) {
            if (std::memcmp(f.piece.data() + i, f.lineEnd.data(), f.lineEnd.size()) == 0) {
                f.piece.resize(i + f.lineEnd.size());
                break;
            }
        }
    }
    Emit(f);
}

bool ListOf(pugi::xml_node n, const char* name, std::vector<uint8_t>* out) {
    return PosByteList(n.child(name).child_value(), out);
}

}  // namespace

bool PosByteList(const std::string& text, std::vector<uint8_t>* bytes) {
    bytes->clear();
    std::size_t at = 0;
    bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank) return true;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        std::string item = text.substr(at, comma - at);
        const auto first = item.find_first_not_of(" \t\r\n");
        if (first == std::string::npos) return false;
        item = item.substr(first, item.find_last_not_of(" \t\r\n") - first + 1);
        if (item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X')) item = item.substr(2);
        if (item.empty() || item.size() > 2) return false;
        for (char c : item)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        if (bytes->size() == kPosMaxTagBytes) return false;
        bytes->push_back(static_cast<uint8_t>(std::stoul(item, nullptr, 16)));
        at = comma + 1;
    }
    return true;
}

PosFilter* POS_CreateFilter(const char* rules, std::size_t length, PosOutput output, void* context) {
    if (!rules) return nullptr;
    pugi::xml_document doc;
    if (!doc.load_buffer(rules, length) || !doc.document_element()) return nullptr;
    const pugi::xml_node root = doc.document_element();
    auto f = std::make_unique<PosFilter>();
    if (!ListOf(root, "StartTag", &f->start) || !ListOf(root, "EndTag", &f->end) || f->start.empty() ||
        f->end.empty())
        return nullptr;
    f->lineMode = root.child("LineMode").text().as_int(0) != 0;
    f->lineEnd = root.child("CodePage").text().as_int(0) == 1200 ? std::vector<uint8_t>{0x00, 0x0A}
                                                                 : std::vector<uint8_t>{0x0A};
    pugi::xml_node list = root.child("TagList") ? root.child("TagList") : root;
    for (pugi::xml_node t = list.child("Tag"); t; t = t.next_sibling("Tag")) {
        std::vector<uint8_t> original, substitute;
        if (!ListOf(t, "Original", &original) || !ListOf(t, "Substitute", &substitute) || original.empty())
            return nullptr;
        f->tags.push_back(PosRule{std::move(original), std::move(substitute)});
    }
    f->output = output;
    f->context = context;
    return f.release();
}

std::size_t POS_FilterData(PosFilter* f, const uint8_t* bytes, std::size_t length) {
    if (!f || !bytes) return length;
    std::size_t i = 0;
    while (i < length) {
        const uint8_t* p = bytes + i;
        const std::size_t rest = length - i;
        if (!f->open) {
            if (Matches(p, rest, f->start)) {
                Begin(*f);
                i += f->start.size();
            } else if (EndsInside(p, rest, f->start)) {
                return rest;
            } else {
                ++i;
            }
            continue;
        }
        if (Matches(p, rest, f->end)) {
            Append(*f, f->end.data(), f->end.size());
            Emit(*f);
            i += f->end.size();
            continue;
        }
        if (Matches(p, rest, f->start)) {
            EndInterrupted(*f);
            Begin(*f);
            i += f->start.size();
            continue;
        }
        if (EndsInside(p, rest, f->end) || EndsInside(p, rest, f->start)) return rest;
        bool done = false;
        for (const auto& [original, substitute] : f->tags) {
            if (Matches(p, rest, original)) {
                Append(*f, substitute.data(), substitute.size());
                i += original.size();
                done = true;
                break;
            }
            if (EndsInside(p, rest, original)) return rest;
        }
        if (!done) {
            Append(*f, p, 1);
            ++i;
        }
    }
    return 0;
}

void POS_DestroyFilter(PosFilter* filter) {
    delete filter;
}
