// Completions of pending requests that go straight back to their sender: a
// window registers a callback, sends under the kind it was given, and the
// completion step of either pending table hands the outcome to the callback
// (once) instead of routing it by reply or group.
//
//   const std::string kind = PendingCallbacks::Register(done);
//   PendingCommands::SendPending(1, zelmNum, 0, kind, send);
//   ... completion step:  done(status, reply text or the group item asked for)
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace PendingCallbacks {

using Done = std::function<void(int32_t status, const std::string& reply)>;

// The groupItem of a group request whose whole reply text is wanted (a
// group write's answer).
inline constexpr int32_t kWholeReply = -1;

// A new kind whose completion runs `done`; a group read hands it item
// `groupItem` of the reply (kWholeReply: the reply text).
std::string Register(Done done, int32_t groupItem = 0);
bool Has(const std::string& kind);
// The group item the kind asked for (0 when it names none).
int32_t GroupItem(const std::string& kind);
// Runs and forgets the callback of `kind`; false when there is none.
bool Complete(const std::string& kind, int32_t status, const std::string& reply);
// Forgets the callback of `kind` without running it.
void Forget(const std::string& kind);

}  // namespace PendingCallbacks
