// An event reported stored is in the file even when the program is killed
// at once afterwards (kill -9), while it writes events as fast as it can:
// ticks of one to fifty events, each stored by its commit.
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "tests/common/config/EventLogTest.h"

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

using namespace Module_DB_Access;
using testsupport::EventLogTest;

TEST_F(EventLogTest, AnEventReportedStoredSurvivesAKillOfTheProgram) {
    // The child opens the file on its own connection; the parent's must not
    // be used on both sides of the fork.
    ReleaseDBObject();
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        if (InitialDB() == 0) ::_exit(2);
        for (int32_t time = 0, tick = 1;; ++tick) {
            EventLogTick events;
            for (int n = 0; n < tick % 50 + 1; ++n) {
                if (SetEventLog("MD", 1, 1, ++time, 1, 0, 0, 0, "", 0, 0, 0, -1) != kEventAdded) ::_exit(3);
            }
            if (events.Commit() != 1) ::_exit(3);
            if (::write(report[1], &time, sizeof time) != sizeof time) ::_exit(4);
        }
    }
    ::close(report[1]);
    int32_t reported = 0;
    int32_t time = 0;
    // Some thousands of events, then the kill in the middle of the next ones.
    while (reported < 5000 && ::read(report[0], &time, sizeof time) == sizeof time) reported = time;
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
    while (::read(report[0], &time, sizeof time) == sizeof time) reported = time;
    ::close(report[0]);

    ASSERT_EQ(InitialDB(), 1);
    db::Recordset rs;
    rs.OpenQuery(SharedConnection(), "SELECT COUNT(*) AS n, MAX(TimeStamp) AS newest FROM EventLog");
    EXPECT_GE(rs.Field("newest").ToInt32(), reported);
    EXPECT_EQ(rs.Field("n").ToInt32(), rs.Field("newest").ToInt32()) << "no event is missing before it";
    EXPECT_EQ(LogCount(), 0u);
}
