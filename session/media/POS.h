// The point-of-sale text filter: cuts receipts out of a cash register's
// byte stream by the rules of a rules document and hands each one on.
//
// Rules (XML, any document element): "Name", "Version" (texts),
// "CodePage" and "LineMode" (integers), "StartTag" and "EndTag" (byte
// lists), and "Tag" items (in a "TagList", or directly below the document
// element), each with "Original" and "Substitute" byte lists. A byte list
// is comma-separated hexadecimal values ("02", "0x1B"), at most 32 bytes;
// StartTag and EndTag must not be empty, Original not either.
//
// Filtering: bytes before a StartTag are skipped; from a StartTag up to
// and including the next EndTag the bytes are copied into the output
// buffer with every Original replaced by its Substitute (the first
// matching tag in list order), and the piece goes to the output callback.
// A second StartTag before the EndTag ends the open piece there; with
// LineMode set that piece is cut after its last line end ("\n" in the
// rules' code page; code page 1200: the bytes 00 0A). A piece that would
// grow beyond 102,400 bytes is dropped. Bytes at the end of the data that
// may be the beginning of a tag are left unprocessed (counted in the
// result) for the caller to pass again with the next data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::size_t kPosMaxTagBytes = 32;
inline constexpr std::size_t kPosMaxPiece = 102400;

using PosOutput = void (*)(void* context, const uint8_t* piece, std::size_t length);

struct PosFilter;

// → a filter, or nullptr when the rules cannot be read.
PosFilter* POS_CreateFilter(const char* rules, std::size_t length, PosOutput output, void* context);
// → the count of bytes left unprocessed at the end of the data.
std::size_t POS_FilterData(PosFilter* filter, const uint8_t* bytes, std::size_t length);
void POS_DestroyFilter(PosFilter* filter);

// A byte list ("02,0x0A,1b"); false when an item is not a hexadecimal byte
// or there are more than 32.
bool PosByteList(const std::string& text, std::vector<uint8_t>* bytes);
