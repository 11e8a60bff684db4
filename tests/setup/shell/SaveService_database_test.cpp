// The save on the real database file with the real writers: a save whose
// twelfth write fails leaves every table and every picture as it was, the
// marks set, no event raised and one message; the same save without the
// fault stores everything and the removed recorder's pictures go.
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/SnapshotStorage.h"
#include "platform/rt/Clock.h"
#include "setup/shell/ExitFlow.h"
#include "setup/shell/SaveService.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/shell/SaveFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Module_DB_Access;
using Module_PublicFunction::MsgBoxResult;
using savetest::Column;
using savetest::DumpDatabase;

class SaveOnDatabaseTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        storage_ = appPath_.path() / "store";
        g_SnapshotStorage = {{"/", storage_.string(), 100, 0}};
        // Recorders 1 and 3 are stored; recorder 3 has two events with
        // their pictures and one more picture in its folder.
        savetest::Configure(0);
        savetest::Configure(2);
        ASSERT_TRUE(SaveMyZelm(0));
        ASSERT_TRUE(SaveMyZelm(2));
        int16_t channel = 0;
        for (const char* name : {"a.jpg", "b.jpg"}) {
            const fs::path picture = EventPictureFolder(storage_.string(), 3) / name;
            fs::create_directories(picture.parent_path());
            std::ofstream(picture) << "jpeg";
            Insert("EventLog", {{"Event_Mode", std::string("MD")},
                                {"Zelm", int16_t{3}},
                                {"CH", ++channel},
                                {"TimeStamp", int32_t{1000}},
                                {"sPicPath", picture.string()}});
        }
        std::ofstream(EventPictureFolder(storage_.string(), 3) / "c.jpg") << "jpeg";
        g_LoginUser = "carol";
        ASSERT_EQ(GetBasicDefault(), 1);
        GetUser();
        ASSERT_EQ(LoadGroup(), 1);
        ASSERT_EQ(GetEventSet(), 1);
        GetListenServer();
        ASSERT_TRUE(GetEMapGroup());
        Get_NewMD_ROI();
        WorkingCopies::InitialSetValue();
        copies.layouts = nullptr;
    }

    // One edit of nearly every table: fifteen writes, the twelfth the
    // event rows'.
    void EditEverything() {
        g_BasicDefaultEdit.sSystemName = "Depot";
        g_BasicDefaultEdit.bChanged = -1;
        g_ZelmInfoEdit[0].sZelm_IP = "10.0.0.99";  // readdressed
        g_ZelmInfoEdit[0].bChanged = -1;
        g_ZelmInfoEdit[2] = ZelmInfo{};  // removed
        g_ZelmInfoEdit[2].bChanged = -1;
        g_MDROIEdit[0] = MDROIInfo{-1, 1, 1, 2, 2, 2000, "1001"};
        g_UserDataEdit[0].sUser = "carol";
        g_UserDataEdit[0].sPSWD = MakeUserPassword("carol-pw");
        g_UserDataEdit[0].bChanged = -1;
        g_UserGroupEdit[2].sName = "Night shift";
        g_UserGroupEdit[2].bChanged = -1;
        g_EventTriggerEdit[4].FTP_2 = -1;
        g_EventTriggerEdit[4].bChanged = -1;
        g_EMapGroupEdit[0].sMap_Path = "MAP/site.bmp";
        g_EMapGroupEdit[0].bChanged = -1;
        g_ListenServerEdit[2].sAlertText = "/gate.cgi";
        g_ListenServerEdit[2].bChanged = -1;
        g_SnapshotStorage.push_back({"/", (appPath_.path() / "second").string(), 100, 0});
        copies.bSnapshotStorageChanged = true;
    }

    std::vector<std::string> Pictures() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(storage_))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path storage_;
    savetest::Lines log;
    DatabaseSaveWriters writers;
    WorkingCopies copies;
    SaveService save{copies, writers};
    savetest::FakeExit seams{log};
    ExitFlow flow{copies, save, seams, {}};
    // The same on a timer of its own and a clock the test moves.
    rt::ManualClock clock;
    savetest::FakeTimer* timer = nullptr;
    ExitFlow timedFlow{copies, save, seams,
                       [this](const std::string&) {
                           auto made = std::make_unique<savetest::FakeTimer>();
                           timer = made.get();
                           return made;
                       },
                       &clock};
    // The save's wait for the database, one retry after another, for
    // `milliseconds` or until it ends.
    void Retries(int milliseconds) {
        for (int waited = 0; waited < milliseconds && timer != nullptr && timer->running;
             waited += ExitFlow::kSaveRetryMs) {
            clock.Advance(std::chrono::milliseconds(ExitFlow::kSaveRetryMs));
            timer->Fire();
        }
    }
};

TEST_F(SaveOnDatabaseTest, ASaveWhoseTwelfthWriteFailsStoresNothingAndTheSameSaveLaterStoresAll) {
    EditEverything();
    Exec(
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON EventTrigger BEGIN SELECT RAISE(ABORT, 'disk full'); "
        "END");
    Exec(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON EventTrigger BEGIN SELECT RAISE(ABORT, 'disk full'); "
        "END");
    const std::string before = DumpDatabase();
    const std::vector<std::string> pictures = Pictures();
    ASSERT_EQ(pictures, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));

    flow.Save();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(log, (savetest::Lines{"Ask 511", "Tell 797"})) << "one message";
    EXPECT_EQ(DumpDatabase(), before) << "no table changed, no event row";
    EXPECT_EQ(Pictures(), pictures);
    EXPECT_TRUE(copies.ExitCheck());
    EXPECT_EQ(g_ZelmInfoEdit[2].bChanged, -1);
    EXPECT_EQ(g_ZelmInfo[2].sZelm_IP, "10.0.0.3") << "the saved copy as before";
    EXPECT_TRUE(SharedConnection().IsOpen());
    EXPECT_FALSE(SharedConnection().InTransaction());
    EXPECT_THAT(appPath_.LogText(), ::testing::HasSubstr("SaveEventDB failed"));

    Exec("DROP TRIGGER refuse_update");
    Exec("DROP TRIGGER refuse_insert");
    log.clear();
    flow.Save();
    seams.Answer(MsgBoxResult::Yes);
    EXPECT_EQ(log, savetest::Lines{"Ask 511"});
    EXPECT_FALSE(copies.ExitCheck());
    EXPECT_EQ(Pictures(), std::vector<std::string>{})
        << "the removed recorder's pictures go after the commit";
    EXPECT_EQ(Column("SELECT sSystemName FROM BasicDefault"), std::vector<std::string>{"Depot"});
    EXPECT_EQ(Column("SELECT DISTINCT iZelm_Num || ' ' || sZelm_IP FROM Zelm"),
              std::vector<std::string>{"1 10.0.0.99"});
    EXPECT_FALSE(SharedConnection().TableExists("RecData0003"));
    EXPECT_TRUE(SharedConnection().TableExists("RecData0001"));
    EXPECT_EQ(Column("SELECT count(*) FROM EventLog WHERE Zelm = 3"), std::vector<std::string>{"0"});
    EXPECT_EQ(Column("SELECT sROI FROM MDROI"), std::vector<std::string>{"1001"});
    EXPECT_EQ(Column("SELECT sUser FROM UserData"), std::vector<std::string>{"carol"});
    EXPECT_EQ(Column("SELECT sName FROM UserGroup ORDER BY rowid LIMIT 1 OFFSET 2"),
              std::vector<std::string>{"Night shift"});
    EXPECT_EQ(Column("SELECT FTP_2 FROM EventTrigger WHERE SN = 4"), std::vector<std::string>{"-1"});
    EXPECT_EQ(Column("SELECT sMap_Path FROM EMapGroup"), std::vector<std::string>{"MAP/site.bmp"});
    EXPECT_EQ(Column("SELECT sAlertText FROM ListenServer WHERE aID = 2"),
              std::vector<std::string>{"/gate.cgi"});
    EXPECT_EQ(Column("SELECT count(*) FROM EventSnapshotStoragePath"), std::vector<std::string>{"2"});
    // The events, in their order, by the login user, after every write.
    EXPECT_EQ(Column("SELECT User || ' ' || Description FROM SystemLog ORDER BY rowid"),
              (std::vector<std::string>{"carol Modify Setting of System", "carol Modify Setting of Zelm",
                                        "carol Modify Setting of Recording",
                                        "carol Modify Setting of General", "carol Modify Setting of Event"}));
}

// The main client holds the database's write lock for the moments it
// writes its logs: a save that meets it waits, the window busy and its
// event loop running, and fails only when the lock is held past the wait,
// with nothing stored and the edits kept.
TEST_F(SaveOnDatabaseTest, ASaveWaitsOutTheOtherProgramsWriteAndGivesUpOnlyPastTheWait) {
    EditEverything();
    const std::string before = DumpDatabase();
    {
        testsupport::OtherProgramWriting client;
        timedFlow.Save();
        seams.Answer(MsgBoxResult::Yes);
        EXPECT_EQ(log, (savetest::Lines{"Ask 511", "SaveWaiting"}));
        ASSERT_NE(timer, nullptr);
        EXPECT_EQ(timer->interval, ExitFlow::kSaveRetryMs);
        Retries(1000);  // the client writes for a second
        EXPECT_EQ(log.size(), 2u) << log.back();
        EXPECT_EQ(DumpDatabase(), before);
        EXPECT_TRUE(copies.ExitCheck());
        EXPECT_EQ(timedFlow.CurrentPhase(), ExitFlow::Phase::Saving);
        client.Release();
        Retries(ExitFlow::kSaveRetryMs);
    }
    EXPECT_EQ(log, (savetest::Lines{"Ask 511", "SaveWaiting", "SaveWaited"})) << "no message";
    EXPECT_FALSE(timer->running);
    EXPECT_EQ(timedFlow.CurrentPhase(), ExitFlow::Phase::Idle);
    EXPECT_FALSE(copies.ExitCheck());
    EXPECT_EQ(Column("SELECT sSystemName FROM BasicDefault"), std::vector<std::string>{"Depot"});
    EXPECT_EQ(Column("SELECT sUser FROM UserData"), std::vector<std::string>{"carol"});

    g_BasicDefaultEdit.sSystemName = "Yard";
    g_BasicDefaultEdit.bChanged = -1;
    const std::string saved = DumpDatabase();
    log.clear();
    testsupport::OtherProgramWriting client;
    timedFlow.Save();
    seams.Answer(MsgBoxResult::Yes);
    Retries(ExitFlow::kSaveLockWaitMs + 1000);
    EXPECT_EQ(log, (savetest::Lines{"Ask 511", "SaveWaiting", "SaveWaited", "Tell 797"}));
    EXPECT_EQ(DumpDatabase(), saved);
    EXPECT_TRUE(copies.ExitCheck());
    EXPECT_EQ(g_BasicDefault.sSystemName, "Depot") << "the saved copy as before";
    EXPECT_THAT(appPath_.LogText(),
                ::testing::HasSubstr("another program held the database's write lock for " +
                                     std::to_string(ExitFlow::kSaveLockWaitMs) + " ms"));
    EXPECT_FALSE(SharedConnection().InTransaction());
    client.Release();
}

}  // namespace
