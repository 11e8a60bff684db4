// Status numbers of the component runtime.
//
// The components report results as plain numbers that their callers and
// peers already know: 0 for success, the runtime's own errors from 70001 up,
// and operating-system errors as 120000 plus errno. They are kept here as
// named constants with their values so that code compares against names.
#pragma once

#include <cstdint>

namespace rt {

using Status = int32_t;

inline constexpr Status kSuccess = 0;

// The runtime's own errors.
inline constexpr Status kErrorStart = 70000;
inline constexpr Status kUnknown = 70001;  // unknown error
inline constexpr Status kPending = 70002;  // operation continues asynchronously
inline constexpr Status kTooManyConnections = 70003;
inline constexpr Status kInvalidArgument = 70004;
inline constexpr Status kNameTooLong = 70005;
inline constexpr Status kNotFound = 70006;
inline constexpr Status kNoMemory = 70007;
inline constexpr Status kBug = 70008;
inline constexpr Status kTimedOut = 70009;
inline constexpr Status kTooMany = 70010;
inline constexpr Status kBusy = 70011;
inline constexpr Status kNotSupported = 70012;
inline constexpr Status kInvalidOperation = 70013;
inline constexpr Status kCancelled = 70014;  // operation cancelled; callers ignore it
inline constexpr Status kAlreadyExists = 70015;
inline constexpr Status kEndOfFile = 70016;
inline constexpr Status kTooBig = 70017;
inline constexpr Status kResolveFailed = 70018;
inline constexpr Status kTooSmall = 70019;
inline constexpr Status kIgnored = 70020;

// Operating-system errors: kSystemErrorStart + errno.
inline constexpr Status kSystemErrorStart = 120000;

// The status for an errno value (0 stays success).
constexpr Status FromErrno(int err) noexcept {
    return err == 0 ? kSuccess : kSystemErrorStart + err;
}

// The errno value inside a system status, or 0 when the status is not one.
constexpr int ToErrno(Status st) noexcept {
    return st > kSystemErrorStart ? st - kSystemErrorStart : 0;
}

// A short English description, for traces.
const char* StatusText(Status st) noexcept;

}  // namespace rt
