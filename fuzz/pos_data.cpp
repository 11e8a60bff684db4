// The point-of-sale filter: a rules document (tags as byte lists, code page,
// line mode) and a cash register's byte stream cut into receipts. The stream
// arrives in pieces, and what the filter leaves unprocessed at the end of a
// piece is handed to it again before the next one, as the control does.
//
// Input: the rules up to a zero byte, then pieces, each a length byte and
// that many bytes.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "session/media/POS.h"

namespace {

void Piece(void*, const uint8_t* piece, std::size_t length) {
    FUZZ_CHECK(piece != nullptr && length > 0 && length <= kPosMaxPiece);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const std::string_view rules = in.Field();
    std::vector<char> exact(rules.begin(), rules.end());
    PosFilter* filter = POS_CreateFilter(exact.data(), exact.size(), &Piece, nullptr);
    if (!filter) return 0;
    std::vector<uint8_t> pending;
    while (in.Left() > 0) {
        const std::string_view piece = in.Take(in.Byte());
        pending.insert(pending.end(), piece.begin(), piece.end());
        // A buffer of exactly the data's size, so that a read past it shows.
        std::vector<uint8_t> bytes(pending);
        const std::size_t left = POS_FilterData(filter, bytes.data(), bytes.size());
        FUZZ_CHECK(left <= bytes.size());
        pending.erase(pending.begin(), pending.end() - static_cast<std::ptrdiff_t>(left));
    }
    POS_DestroyFilter(filter);
    return 0;
}
