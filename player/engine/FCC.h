// File consistency check: recomputes the MD5 digest that the writer stored
// in an AVI export file's AviTagChunk and tells whether the file is exactly
// as its writer left it.
//
// FCC_Start opens the file and runs FCC_MainThread on a worker thread,
// which reports one result to the callback (on the worker): FCC_AUTHENTIC,
// FCC_NO_DIGEST (the file carries no digest: "may be broken") or
// FCC_MODIFIED. The caller polls FCC_GetPercent, may FCC_Cancel (the worker
// tests it before every 1024-byte block and then reports, usually
// FCC_MODIFIED), and must FCC_Free the job, which waits for the worker.
//
// The digest covers, in this order: every byte from offset 370 to the end
// of the file, the bytes from 0 up to the digest field, the 12 bytes
// "LIST", size, "movi", and the stamps of the first and the last video
// frame named by "idx1". Reading never writes.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

inline constexpr int FCC_AUTHENTIC = 0;
inline constexpr int FCC_NO_DIGEST = -1;
inline constexpr int FCC_MODIFIED = -6;

// The check status the player keeps and its dialog shows.
inline constexpr int FCC_STATUS_RUNNING = 1;
inline constexpr int FCC_STATUS_BROKEN = 2;
inline constexpr int FCC_STATUS_MODIFIED = 3;
inline constexpr int FCC_STATUS_AUTHENTIC = 4;

struct FCC_Job;
using FCC_Callback = void (*)(int result, void* user);

// Opens `path` (three attempts, `retryWait` apart) and starts the worker;
// nullptr when the file cannot be opened.
FCC_Job* FCC_Start(const char* path, FCC_Callback callback, void* user,
                   std::chrono::milliseconds retryWait = std::chrono::milliseconds(500));
void FCC_Cancel(FCC_Job* job);
// 0 to 100: the share of the file hashed so far; 100 once the worker ended.
int FCC_GetPercent(const FCC_Job* job);
// Waits for the worker and frees the job (nullptr is allowed).
void FCC_Free(FCC_Job* job);

// The player's callback: `user` is a std::atomic<int> check status that
// the result sets (authentic, broken or modified; other results leave it).
void FCC_SetCheckStatus(int result, void* user);

// The offset of the digest field in the first `length` bytes of a file,
// or -1 when they carry no digest: no "JUNK" among the top chunks, a payload
// shorter than 34 bytes, a tag other than "BRNT" or a digest flag of 0.
long FindAviDigest(const uint8_t* bytes, size_t length);

// Computes the file's digest into `digest`; the offset of the digest field,
// or -1 (no movi list in the first 1024 bytes, no "idx1" behind it, no video
// entry, a read that failed, or `cancel` set). `done` counts the bytes of
// the bulk pass.
long ComputeAviDigest(std::FILE* file, std::array<uint8_t, 16>& digest, const std::atomic<bool>& cancel,
                      std::atomic<uint64_t>& done);
