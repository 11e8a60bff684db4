// The codec module that the offline player and the session component share:
// decoder and encoder slots. Kept so far to the start and stop and the
// decoder slots' bookkeeping; decoding is not built yet.
#pragma once

#include <cstdint>

inline constexpr int kCodDefaultSlots = 144;
inline constexpr uint32_t kCodMjpeg = 0x100;
inline constexpr uint32_t kCodMpeg4 = 0x300;
inline constexpr uint32_t kCodH264 = 0x400;

// Reference-counted start (0 slots: the default 144). → 0.
int COD_Init(int slotCount = 0);
// → decoder slot 0.., or -1 for an unknown codec, no free slot or a module
// that is not started.
int COD_OpenVideoDecoder(uint32_t codecId);
void COD_CloseVideoDecoder(int slot);
// Closes every slot and stops the module (the last user's call).
void COD_Shutdown();
int COD_UserCount();
int COD_OpenSlots();
