// Adding recorders end to end: the add dialog offscreen over a stand-in for
// the setup window, the setup program's host on its real components, a
// plain simulated recorder on 127.0.0.2 and a Vorn one ("Zelm740") on
// 127.0.0.3. The operator types the recorder's entries, ticks its channels
// in the channel dialog, and the setup program's save stores the working
// copies: the database file's rows hold the device's type, channels, video port, zone and summer
// time and the account that logged in, protected. The recorders' request
// logs show every request after the login, each with that account. A
// recorder refusing every login shows text 44 and leaves nothing behind.
#include "setup/recorders/Form_AddZelm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "setup/recorders/Form_SelectCH.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimRecorder.h"

namespace {

simrec::RecorderSetup AddZelmRecorder(const std::string& address, simrec::Family family, int cameras) {
    simrec::RecorderSetup s;
    s.name = "rec-" + address;
    s.address = address;
    s.identity.family = family;
    for (int n = 1; n <= cameras; ++n) {
        simrec::CameraSetup c;
        c.channel = static_cast<uint16_t>(n);
        c.ip = "192.168.5" + std::to_string(n) + "." + address.substr(address.rfind('.') + 1);
        c.name = "Cam%20" + std::to_string(n);
        s.cameras.push_back(c);
    }
    return s;
}

class AddZelmEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        // The setup program's start: the stored tables, then its working copies.
        ASSERT_TRUE(Module_DB_Access::GetEMapGroup());
        WorkingCopies::InitialSetValue();
        simrec::RecorderSetup plainSetup = AddZelmRecorder("127.0.0.2", simrec::Family::Plain, 4);
        plainSetup.accounts = {{"admin", "plain-Secret"}};
        plainSetup.timeZone = "33";
        plainSetup.summerTime = "1";
        plain = Start(plainSetup);
        // The Vorn recorder answers the installation's default account.
        simrec::RecorderSetup vornSetup = AddZelmRecorder("127.0.0.3", simrec::Family::Vorn, 2);
        vornSetup.accounts = {{"vorpa", "vorpa"}};
        vornSetup.identity.modelCode = "5";
        vornSetup.timeZone = "41";
        vornSetup.summerTime = "1";
        vorn = Start(vornSetup);
        SetupHost::Install();
        SetupHost::Start();
        window = std::make_unique<QWidget>();
        window->resize(1024, 768);
        window->show();
    }
    void TearDown() override {
        if (dialog) delete dialog.data();
        window.reset();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        ConfigDbTest::TearDown();
    }
    static std::unique_ptr<simrec::SimRecorder> Start(const simrec::RecorderSetup& setup) {
        auto r = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        EXPECT_EQ(r->Start(&why), rt::kSuccess) << why;
        return r;
    }
    static bool Loop(const std::function<bool()>& done, int limitMs = 20000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Opens the dialog and types the entries as the operator does; Add.
    void TypeAndAdd(const simrec::SimRecorder& rec, const std::string& name, const std::string& user,
                    const std::string& password) {
        reports.clear();
        dialog =
            Form_AddZelm::Open(window.get(), [this](const Form_AddZelm::Report& r) { reports.push_back(r); });
        ASSERT_TRUE(dialog);
        const std::string texts[] = {name, rec.Address(), std::to_string(rec.HttpPort()), user, password};
        for (int i = 0; i < 5; ++i) QTest::keyClicks(dialog->Text1(i), QString::fromStdString(texts[i]));
        QTest::mouseClick(dialog->AddZelm(0), Qt::LeftButton);
    }
    // The channel dialog the add opened, once it has read the recorder.
    QPointer<Form_SelectCH> ChannelDialog() {
        QPointer<Form_SelectCH> found;
        Loop([&] {
            if (!dialog) return true;
            for (Form_SelectCH* d : dialog->findChildren<Form_SelectCH*>())
                if (d->isVisible() && !d->logic().Busy() && !d->logic().Rows().empty()) found = d;
            return !found.isNull();
        });
        return found;
    }
    // The operator's Save: every marked edit of the working copies stored.
    static void Save() {
        WorkingCopies copies;
        DatabaseSaveWriters writers;
        SaveService save{copies, writers};
        ASSERT_TRUE(save.SaveCheck());
    }
    // The rows of recorder `number`, one text per column asked, in channel order.
    std::vector<std::vector<std::string>> Rows(int number, const std::vector<std::string>& columns) {
        std::string select;
        for (const std::string& c : columns) select += (select.empty() ? "" : ", ") + c;
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(),
                     "SELECT " + select + " FROM Zelm WHERE iZelm_Num = ? ORDER BY iSub_Channel",
                     {db::Value(static_cast<int16_t>(number))});
        std::vector<std::vector<std::string>> out;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            std::vector<std::string> row;
            for (const std::string& c : columns)
                row.push_back(rs.Field(c).IsNull() ? "NULL" : rs.Field(c).ToText());
            out.push_back(row);
        }
        return out;
    }
    // The targets of the HTTP requests a recorder received, and whose
    // account each carried.
    static std::vector<std::pair<std::string, std::string>> HttpLog(const simrec::SimRecorder& rec) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const simrec::LoggedRequest& r : rec.Requests())
            if (r.kind == simrec::LoggedRequest::Http)
                out.emplace_back(r.text.substr(r.text.find(' ') + 1), r.user);
        return out;
    }

    std::unique_ptr<simrec::SimRecorder> plain, vorn;
    std::unique_ptr<QWidget> window;
    QPointer<Form_AddZelm> dialog;
    std::vector<Form_AddZelm::Report> reports;
};

TEST_F(AddZelmEndToEnd, BothFamiliesAreAddedWithTheirChannelsAndSaved) {
    // The plain recorder into number 1 with its own account.
    TypeAndAdd(*plain, "Plain hall", "admin", "plain-Secret");
    QPointer<Form_SelectCH> channels = ChannelDialog();
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->logic().Rows().size(), 4u);
    QTest::mouseClick(channels->Cmd_Submit(0), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !reports.empty(); }));
    ASSERT_TRUE(reports[0].added);
    EXPECT_EQ(reports[0].slot, 0);
    EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, -1);
    EXPECT_TRUE(Loop([&] { return dialog.isNull(); })) << "closed at the end of the add";

    // The Vorn recorder into number 2 with both account boxes empty.
    TypeAndAdd(*vorn, "Vorn yard", "", "");
    channels = ChannelDialog();
    ASSERT_TRUE(channels);
    EXPECT_EQ(channels->logic().Rows().size(), 2u);
    QTest::mouseClick(channels->Cmd_Submit(0), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !reports.empty(); }));
    ASSERT_TRUE(reports[0].added);
    EXPECT_EQ(reports[0].slot, 1);
    ASSERT_EQ(g_EMapGroupEdit.size(), 3u);
    EXPECT_EQ(g_EMapGroupEdit[1].sName, "Plain hall");
    EXPECT_EQ(g_EMapGroupEdit[2].sName, "Vorn yard");
    EXPECT_EQ(g_EMapIconEdit[1].sParent[0], "Vorn yard");
    EXPECT_EQ(Rows(1, {"iZelm_Num"}).size(), 0u) << "nothing stored before the save";

    Save();
    const std::vector<std::string> columns = {"sZelm_DeviceType", "iZelm_VideoPort",  "iZelm_TimeZoneNum",
                                              "iZelm_SummerTime", "sZelm_UserName",   "sZelm_Password",
                                              "sSub_CH_IP",       "iZelm_Maxchannel", "bZelm_N_EventSupport"};
    const auto plainRows = Rows(1, columns);
    ASSERT_EQ(plainRows.size(), 4u);
    for (std::size_t c = 0; c < plainRows.size(); ++c) {
        const auto& row = plainRows[c];
        EXPECT_EQ(row[0], "Zelm");
        EXPECT_EQ(row[1], std::to_string(plain->VtcPort()));
        EXPECT_EQ(row[2], "33");
        EXPECT_EQ(row[3], "1");
        EXPECT_EQ(row[4], "admin");
        EXPECT_NE(row[5], "plain-Secret") << "protected";
        EXPECT_EQ(InstallSecrets::RevealSecret(row[5]), "plain-Secret");
        EXPECT_EQ(row[6], "192.168.5" + std::to_string(c + 1) + ".2");
        EXPECT_EQ(row[7], "4");
        EXPECT_EQ(row[8], "-1") << "the firmware has the newer events";
    }
    const auto vornRows = Rows(2, columns);
    ASSERT_EQ(vornRows.size(), 2u);
    for (const auto& row : vornRows) {
        EXPECT_EQ(row[0], "Zelm740");
        EXPECT_EQ(row[1], std::to_string(vorn->VtcPort()));
        EXPECT_EQ(row[2], "41");
        EXPECT_EQ(row[3], "1");
        EXPECT_EQ(row[4], "vorpa") << "the default account that logged in";
        EXPECT_EQ(InstallSecrets::RevealSecret(row[5]), "vorpa");
        EXPECT_NE(row[5], "vorpa");
    }

    // The recorders' e-map groups and their channels' icons are stored with them.
    db::Recordset groups;
    groups.OpenQuery(Module_DB_Access::SharedConnection(),
                     "SELECT sName FROM EMapGroup WHERE iMap_Type = 2 ORDER BY iMap_ID");
    ASSERT_EQ(groups.RecordCount(), 2);
    EXPECT_EQ(groups.Field("sName").ToText(), "Plain hall");
    db::Recordset iconRows;
    iconRows.OpenQuery(Module_DB_Access::SharedConnection(),
                       "SELECT count(*) AS n FROM EMapIcon WHERE sParent = 'Vorn yard'");
    EXPECT_EQ(iconRows.Field("n").ToText(), "2");

    // Every request after the login, each with the account that logged in.
    const auto plainLog = HttpLog(*plain);
    ASSERT_GE(plainLog.size(), 6u);
    EXPECT_EQ(plainLog[0].first, "/login.cgi");
    EXPECT_EQ((std::set<std::string>{plainLog[1].first, plainLog[2].first}),
              (std::set<std::string>{"/getdevicecapability.cgi", "/getfwver.cgi"}));
    EXPECT_EQ(plainLog[3].first, "/getfwver.cgi");
    EXPECT_EQ(plainLog[4].first, "/param.cgi?action=get&group=zelm.network");
    // Then the channel dialog's (several at once) and the time group last.
    EXPECT_EQ(plainLog[5].first.rfind("/param.cgi?action=get&group=camera_c", 0), 0u) << plainLog[5].first;
    EXPECT_EQ(plainLog.back().first, "/param.cgi?action=get&group=zelm.time");
    for (const auto& [target, user] : plainLog) EXPECT_EQ(user, "admin") << target;
    const auto vornLog = HttpLog(*vorn);
    ASSERT_GE(vornLog.size(), 4u);
    EXPECT_EQ(vornLog[0].first, "/login.cgi");
    EXPECT_EQ(vornLog[3].first, "/param.cgi?action=get&group=zelm.network");
    for (const auto& [target, user] : vornLog) EXPECT_EQ(user, "vorpa") << target;
    std::vector<int> commands;
    for (const simrec::LoggedRequest& r : vorn->Requests())
        if (r.kind == simrec::LoggedRequest::Command) commands.push_back(r.id);
    EXPECT_EQ(commands, (std::vector<int>{24582, 4100, 40965, 35844}));
    EXPECT_EQ(appPath_.LogText().find("plain-Secret"), std::string::npos);
}

TEST_F(AddZelmEndToEnd, ARecorderRefusingEveryLoginLeavesNothingBehind) {
    plain->SetRefuseLogins(true);
    TypeAndAdd(*plain, "Plain hall", "admin", "plain-Secret");
    QMessageBox* box = nullptr;
    ASSERT_TRUE(Loop([&] {
        for (QMessageBox* b : dialog->findChildren<QMessageBox*>())
            if (b->isVisible()) box = b;
        return box != nullptr;
    }));
    EXPECT_EQ(box->text().toStdString(), Module_PublicFunction::GetLangText(44));
    box->accept();
    EXPECT_TRUE(dialog->Text1(3)->text().isEmpty());
    EXPECT_TRUE(dialog->Text1(4)->text().isEmpty());
    EXPECT_EQ(dialog->Text1(1)->text().toStdString(), plain->Address());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(dialog->findChildren<Form_SelectCH*>().empty());
    for (const ZelmInfo& z : g_ZelmInfoEdit) {
        EXPECT_TRUE(z.sZelm_IP.empty());
        EXPECT_EQ(z.bChanged, 0);
    }
    EXPECT_EQ(g_EMapGroupEdit.size(), 1u);
    EXPECT_EQ(HttpLog(*plain).size(), 1u) << "the login alone";
    Save();
    EXPECT_TRUE(Rows(1, {"iZelm_Num"}).empty());
}

}  // namespace
