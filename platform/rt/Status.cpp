/*
 * Turns a status into short English text for traces. The runtime's own codes map to fixed literals
 * through the switch; any other value is tried as a system error, whose errno gives the text, and
 * what remains gets a generic answer, so the result is not null.
 */
#include "platform/rt/Status.h"

#include <cstring>

namespace rt {

const char* StatusText(Status st) noexcept {
    switch (st) {
        case kSuccess:
            return "success";
        case kUnknown:
            return "unknown error";
        case kPending:
            return "pending operation";
        case kTooManyConnections:
            return "too many connecting sockets";
        case kInvalidArgument:
            return "invalid argument";
        case kNameTooLong:
            return "name too long";
        case kNotFound:
            return "not found";
        case kNoMemory:
            return "not enough memory";
        case kBug:
            return "bug detected";
        case kTimedOut:
            return "operation timed out";
        case kTooMany:
            return "too many objects";
        case kBusy:
            return "object is busy";
        case kNotSupported:
            return "option or operation not supported";
        case kInvalidOperation:
            return "invalid operation";
        case kCancelled:
            return "operation cancelled";
        case kAlreadyExists:
            return "object already exists";
        case kEndOfFile:
            return "end of file";
        case kTooBig:
            return "size is too big";
        case kResolveFailed:
            return "name resolution failed";
        case kTooSmall:
            return "size is too small";
        case kIgnored:
            return "ignored";
        default:
            break;
    }
    // ToErrno yields zero for a status that carries no errno. Unlike the literals above, the text
    // from strerror may be overwritten by a later call, so callers should use or copy it at once.
    if (int e = ToErrno(st)) return strerror(e);  // NOLINT: text only, for traces
    return "unknown status";
}

}  // namespace rt
