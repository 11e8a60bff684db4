// The control's own logins to recorders over the session transport, on the
// recorder's video port: what the recorded pictures and the remote-host
// links use. One session serves every user of the same (recorder, port,
// user, password); it opens when the first user comes and closes a while
// after the last one leaves (so pictures asked for one after another share
// it).
//
// A user that asks to stay (a remote-host link) has the login tried again
// after a failed attempt or a lost session, with the media receiver's
// back-off (LoginBackoff); other users hear of the failure and decide.
//
// On an open login users send commands (at most three wait for their reply
// at once, as the transport tracks no more; the others queue), expect block
// transfers by tag (a block above its limit is refused before a byte is
// read) and hear the recorder's notifications.
//
// Threads: everything from Attach on runs on the transport's poll thread,
// where the transport's events arrive and the timers (on the injected
// clock) run; other threads hand work over with Post. Start and Stop are
// the owner's. After Stop returns no user is called and nothing posted
// runs. A block whose transfer is still under way when its session closes
// or the links stop keeps its buffer until the transport has let go of the
// session.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace dravik {

// A recorder's video port and a login on it.
struct LoginKey {
    std::string host;  // lower-case
    uint16_t port = 0;
    std::string user;
    std::string password;
    auto operator<=>(const LoginKey&) const = default;
};

// What a user of a login hears, on the poll thread.
class LoginUser {
public:
    virtual ~LoginUser() = default;
    // The session is open (again).
    virtual void OnLoginOpen() {}
    // An attempt failed (the recorder refused it, did not answer or could
    // not be reached), or (`lost`) the open session ended.
    virtual void OnLoginDown(bool lost) { (void)lost; }
    virtual void OnNotify(std::span<const uint8_t> data) { (void)data; }
};

// The pause before the next login after `failures` failed attempts in a
// row, counted from the start of the last one: none after none, then 1, 2,
// 4 ... units of 2^20 µs, at most 120 units, as the media receiver waits.
std::chrono::microseconds LoginBackoff(int failures);

class RecorderLinks {
public:
    using Trace = std::function<void(const std::string&)>;
    // The reply's data; null when the command got no reply (the session
    // ended, the transport gave up on it, or it could not be sent).
    using ReplyFn = std::function<void(const uint8_t* data, std::size_t length)>;
    // The whole block; null when it was refused or its transfer failed.
    using BlockFn = std::function<void(std::vector<uint8_t>* block)>;

    // `linger`: how long a login stays open after its last user left.
    explicit RecorderLinks(Trace trace, std::chrono::milliseconds linger = std::chrono::seconds(5));
    ~RecorderLinks();  // Stop()
    RecorderLinks(const RecorderLinks&) = delete;
    RecorderLinks& operator=(const RecorderLinks&) = delete;

    // Joins the session transport (starting it when nobody has); false
    // when it cannot run.
    bool Start();
    // Closes every session (without waiting for a silent recorder) and
    // leaves the transport; bounded.
    void Stop();

    // Any thread: runs `fn` on the poll thread; dropped after Stop.
    void Post(std::function<void()> fn);

    // ---- poll thread
    // A timer on the injected clock (0 when it cannot be set).
    uint64_t Schedule(std::chrono::microseconds delay, std::function<void()> fn);
    void Cancel(uint64_t timer);

    // Uses the login, opening it when it is not open or being opened;
    // `persistent` keeps it tried while this user stays. → the login's id.
    int Attach(const LoginKey& key, LoginUser* user, bool persistent);
    void Detach(int login, LoginUser* user);
    bool IsOpen(int login) const;
    // A tag no expected block of the login has.
    uint16_t NewTag(int login);
    // Sends `data` (at most 512 bytes) as a command; false, and `done` is
    // not called, when the login is not open.
    bool Command(int login, std::span<const uint8_t> data, ReplyFn done);
    // The next block announced with `tag` on the login goes to `done`.
    void ExpectBlock(int login, uint16_t tag, uint32_t limit, BlockFn done);
    void ForgetBlock(int login, uint16_t tag);

    struct State;

private:
    std::shared_ptr<State> m;
};

}  // namespace dravik
