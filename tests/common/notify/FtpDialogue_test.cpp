// The upload protocol without its sockets: the commands in order, the data
// port out of either passive reply, and the server's own text when it
// refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/notify/FTPClient.h"
#include "common/notify/FtpDialogue.h"
#include "common/notify/NotifyLoop.h"
#include "tests/common/notify/NotifyTest.h"

namespace {

using notify::FtpDialogue;
using notifytest::Reply;

// Feeds the replies in order; the data connection opens at once when asked.
std::vector<std::string> Talk(const std::vector<std::string>& replies) {
    FtpDialogue d("writer", "writer-pw", "event/a.txt");
    std::vector<std::string> out;
    for (const auto& line : replies) {
        auto a = d.OnReply(Reply(line));
        if (a.dataPort != 0) {
            out.push_back("<data " + std::to_string(a.dataPort) + ">");
            a = d.OnDataOpen();
        }
        if (a.sendData) a.send = "<file>";
        if (a.finished) {
            out.push_back("=" + (a.error.empty() ? std::string("ok") : a.error));
            break;
        }
        out.push_back(a.send);
    }
    return out;
}

TEST(FtpDialogue, StoresTheFileOverEpsvOrPasvAndQuits) {
    using ::testing::ElementsAre;
    EXPECT_THAT(Talk({"220 hi", "331 password", "230 in", "200 binary", "229 Extended (|||40001|)", "150 go",
                      "226 done", "221 bye"}),
                ElementsAre("USER writer\r\n", "PASS writer-pw\r\n", "TYPE I\r\n", "EPSV\r\n", "<data 40001>",
                            "STOR event/a.txt\r\n", "<file>", "QUIT\r\n", "=ok"));
    // A server without EPSV gets PASV; its address is not used.
    EXPECT_THAT(Talk({"220 hi", "230 no password needed", "200 binary", "502 no",
                      "227 Passive (10,0,0,9,156,65)", "125 go", "250 stored", "421 gone"}),
                ElementsAre("USER writer\r\n", "TYPE I\r\n", "EPSV\r\n", "PASV\r\n", "<data 40001>",
                            "STOR event/a.txt\r\n", "<file>", "QUIT\r\n", "=ok"));
}

TEST(FtpDialogue, ARefusalFailsWithTheServersText) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"421 too many"}, "=421 too many"},
        {{"220 hi", "331 password", "530 Authentication failed."}, "=530 Authentication failed."},
        {{"220 hi", "331 password", "230 in", "504 no binary"}, "=504 no binary"},
        {{"220 hi", "331 password", "230 in", "200 ok", "229 (|||x|)", "227 no numbers"}, "=227 no numbers"},
        {{"220 hi", "331 password", "230 in", "200 ok", "229 (|||40001|)", "550 Not enough privileges."},
         "=550 Not enough privileges."},
        {{"220 hi", "331 password", "230 in", "200 ok", "229 (|||40001|)", "150 go",
          "451 No such file or directory."},
         "=451 No such file or directory."},
    };
    for (const auto& [replies, last] : cases) EXPECT_EQ(Talk(replies).back(), last) << replies.back();

    FtpDialogue d("u", "p", "a.txt");
    EXPECT_EQ(d.OnBroken("no reply within 10 seconds").error, "System Error: no reply within 10 seconds");
}

TEST(FtpDialogue, PassiveRepliesGiveTheirPortOrNone) {
    const std::pair<const char*, int> epsv[] = {{"229 Entering (|||6446|)", 6446},
                                                {"229 (!!!21!)", 21},
                                                {"229 (|||65536|)", 0},
                                                {"229 (||6446|)", 0},
                                                {"229 (|||64a|)", 0},
                                                {"229 no port", 0}};
    for (const auto& [line, port] : epsv) EXPECT_EQ(FtpDialogue::EpsvPort(line), port) << line;
    const std::pair<const char*, int> pasv[] = {{"227 Entering Passive Mode (127,0,0,1,195,80).", 50000},
                                                {"227 =10,0,0,9,0,21", 21},
                                                {"227 (127,0,0,1,256,1)", 0},
                                                {"227 (127,0,0,1,195)", 0}};
    for (const auto& [line, port] : pasv) EXPECT_EQ(FtpDialogue::PasvPort(line), port) << line;
}

TEST(FTPClient, TheRemoteFolderEndsInASeparator) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "/"}, {"  event  ", "event/"}, {"event/", "event/"}, {" pics\\ ", "pics\\"}, {"/", "/"}};
    for (const auto& [in, stored] : cases) {
        notify::NotifyLoop loop;
        auto upload = FTPClient::Create(loop);
        upload->RemotePath(in);
        EXPECT_EQ(upload->RemotePath(), stored) << "'" << in << "'";
    }
}

}  // namespace
