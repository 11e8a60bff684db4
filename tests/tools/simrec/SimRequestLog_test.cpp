// The simulated recorder's request log keeps no password in the clear:
// neither a query's nor an XML command's, whatever their case; the rest of
// the request stays as it came.
#include <gtest/gtest.h>

#include "tools/simrec/SimRecorder.h"

namespace {

TEST(SimRequestLog, PasswordsAreMaskedAndTheRestKept) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"GET /system/detectcam.cgi?ipaddr=10.0.0.1&httpport=80&username=root&password=s%26cret",
         "GET /system/detectcam.cgi?ipaddr=10.0.0.1&httpport=80&username=root&password=***"},
        {"GET /param.cgi?action=set&camera_c1.channel.ip=1.2.3.4&camera_c1.channel.password=x&"
         "camera_c1.channel.name=A",
         "GET /param.cgi?action=set&camera_c1.channel.ip=1.2.3.4&camera_c1.channel.password=***&"
         "camera_c1.channel.name=A"},
        {"GET /group.cgi?user=a&PWD=b&Pass=c&passwd=d", "GET /group.cgi?user=a&PWD=***&Pass=***&passwd=***"},
        {"<CMD ID=\"24581\"><Param><UserName>root</UserName><Password>cam&amp;1</Password><PasswordHint>h"
         "</PasswordHint></Param></CMD>",
         "<CMD ID=\"24581\"><Param><UserName>root</UserName><Password>***</Password><PasswordHint>h"
         "</PasswordHint></Param></CMD>"},
        {"<a><NewPassword>n</NewPassword><password>p</password><Password/></a>",
         "<a><NewPassword>***</NewPassword><password>***</password><Password/></a>"},
        {"<a><Password>cut short", "<a><Password>***"},
        {"GET /passwords.cgi?passwordless=1&x=password", "GET /passwords.cgi?passwordless=1&x=password"},
    };
    for (const Case& c : cases) EXPECT_EQ(simrec::MaskSecrets(c.text), c.logged) << c.text;
}

}  // namespace
