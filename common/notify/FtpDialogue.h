// The upload client's protocol without its sockets: log in, binary type,
// a passive data connection (EPSV, or PASV when the server does not know
// it), STOR of one file, QUIT. A final reply that is not 2xx fails the
// upload with the server's text.
#pragma once

#include <cstdint>
#include <string>

#include "common/notify/ServerReply.h"

namespace notify {

class FtpDialogue {
public:
    enum class Step { Greeting, User, Password, Type, Epsv, Pasv, OpenData, Stor, Transfer, Quit, Done };

    // After a reply: send `send`; or open the data connection to
    // `dataPort` on the server's address; or send the file over it; or,
    // when `finished`, close (`error` empty for a stored file).
    struct Action {
        std::string send;
        uint16_t dataPort = 0;
        bool sendData = false;
        bool finished = false;
        std::string error;
    };

    FtpDialogue(std::string user, std::string password, std::string remoteName);

    Action OnReply(const ServerReply& reply);
    // The data connection stands: the store command goes out.
    Action OnDataOpen();
    // The connection broke, a reply did not come in time or could not be
    // read: "System Error: " and why, unless the file is already stored.
    Action OnBroken(const std::string& why);

    Step step() const { return step_; }
    bool Stored() const { return stored_; }

    // The port of "229 ... (|||port|)" or of "227 ... (h1,h2,h3,h4,p1,p2)";
    // 0 when the reply does not hold one.
    static uint16_t EpsvPort(const std::string& line);
    static uint16_t PasvPort(const std::string& line);

private:
    Action Send(Step next, const std::string& command);
    Action Fail(const ServerReply& reply);
    Action OpenData(uint16_t port);

    std::string user_;
    std::string password_;
    std::string remoteName_;
    Step step_ = Step::Greeting;
    bool stored_ = false;
};

}  // namespace notify
