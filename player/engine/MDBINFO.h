// The information text of a media database (MDBINFO, kept in its USERDATA
// file): the name of the recorder that wrote it and the names of its
// channels. XML without a prolog:
//
//   <MDBINFO VERSION="1.0.0.00000"><SERVER>name</SERVER>
//     <CHList><CH ID="3"><NAME>Door</NAME></CH>...</CHList></MDBINFO>
//
// Texts are escaped with "&lt;", "&amp;" and "&quot;" and decoded when read;
// the whole text fits into 1,280 bytes. Names read are cut to 255 bytes (on
// a character's boundary). Any thread; no state.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t MDBINFO_TEXT_MAX = 1280;
inline constexpr std::size_t MDBINFO_NAME_SIZE = 256;

struct MdbInfoChannel {
    char name[MDBINFO_NAME_SIZE] = {};
    int32_t id = 0;
};

struct MdbInfoRecord {
    char server[MDBINFO_NAME_SIZE] = {};
    // Writing: the entries to write. Reading: in, the capacity of `channels`;
    // out, the entries read.
    int32_t count = 0;
    MdbInfoChannel* channels = nullptr;
};

// Composes the text into `buffer` (*length in: its size; out: the bytes
// written, a zero byte behind them when there is room; 0 when the text does
// not fit) → 0, or -1 when an argument is missing.
int MDB_WriteUserData(char* buffer, uint32_t* length, const MdbInfoRecord* record);
// Parses a text into the record; elements that are missing leave their
// fields as they were, a CH without ID is read with id -1 → 0, or -1 when an
// argument is missing.
int MDB_ParseUserData(const char* buffer, uint32_t length, MdbInfoRecord* record);
// Reads the information file of a storage path (its ".bak" when the file is
// missing) and parses it; no opened database needed. → 0; 255 when neither
// file exists or the file is larger than 1,280 bytes (the record stays as it
// was); 244, 243 or 101 for a failed open, read or close.
uint8_t MDB_ReadInfo(const char* path, MdbInfoRecord* record);
