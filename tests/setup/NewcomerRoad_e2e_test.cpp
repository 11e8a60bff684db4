// The newcomer's road, end to end: a new installation folder holding
// nothing (the programs' files lie beside the programs, the build's folder),
// two simulated recorders (a plain one on 127.0.0.2, a Vorn one on
// 127.0.0.3, each channel a clip of its own colour), Harlowe's real window
// offscreen (the same test runs under Xvfb with QT_QPA_PLATFORM=xcb). With
// no account yet the window opens without a login, on its own pictures,
// the system page counting the screens. On the recorder setting page the
// newcomer adds the plain recorder by its address and ticks its channels,
// finds the Vorn recorder with the LAN search and adds it by a double click
// with empty account boxes (the default device account, which it accepts);
// the recorder tree shows their pictures; Save (each step from the page
// tree); the overview shows its detection strips; a channel of the tree
// shows moving pictures in the preview; MainViewer starts the
// installation's main client. Not one picture was missing. The database
// file then holds both recorders as the devices described themselves,
// their index tables and no clear password; the main client started on
// that folder (client_tests, NewcomerRoadClient) shows the first
// recorder's channels live, each tile in its channel's colour.
#include "setup/recorders/Form_RecorderPages.h"
#include "setup/recorders/Form_SelectCH.h"
#include "setup/recorders/Form_UserPass.h"
#include "setup/ui/SetupStart.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/setup/recorders/RecorderPagesSupport.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tests/support/TempAppPath.h"

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "devicecmd/CgiEngine.h"
#include "discovery/SearchEngine.h"
#include "display/PellionCtrl.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using setupwindowtest::WaitFor;

constexpr int kNewcomerChannels = 2;

simrec::RecorderSetup NewcomerRecorder(const std::string& address, simrec::Family family, int firstClip) {
    simrec::RecorderSetup s;
    s.name = "rec-" + address;
    s.address = address;
    s.identity.family = family;
    s.sessions = 32;
    s.discoveryPort = 0;
    s.mac = family == simrec::Family::Vorn ? "0a-1b-2c-3d-4e-5f" : "0a-1b-2c-3d-4e-60";
    for (int n = 1; n <= kNewcomerChannels; ++n) {
        simrec::ChannelSetup channel;
        channel.number = static_cast<uint16_t>(n);
        channel.clip = testclips::SolidClipName(firstClip + n - 1);
        s.channels.push_back(channel);
        simrec::CameraSetup camera;
        camera.channel = static_cast<uint16_t>(n);
        camera.ip = address;
        camera.name = "Gate%20" + std::to_string(n);
        s.cameras.push_back(camera);
    }
    return s;
}

// A picture the programs ship, as the build put it beside them (`name`
// under Images/).
QImage ShippedPicture(const std::string& name) {
    return QImage(QString::fromStdString((fs::path(CADDOW_BIN_DIR) / "Images" / name).string()));
}

template <class W>
W* NewcomerVisible(const QObject* under) {
    for (W* w : under->findChildren<W*>())
        if (w->isVisible()) return w;
    return nullptr;
}

QMessageBox* NewcomerBox() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
    return nullptr;
}

// Answers the open question with Yes (or presses its only button).
bool NewcomerAnswerYes() {
    if (!WaitFor([] { return NewcomerBox() != nullptr; }, 10s)) return false;
    QMessageBox* box = NewcomerBox();
    QAbstractButton* yes = box->button(QMessageBox::Yes);
    if (yes == nullptr) yes = box->button(QMessageBox::Ok);
    if (yes == nullptr) return false;
    yes->click();
    return true;
}

// A click on the page tree's node `key`.
void NewcomerNode(Form_Initial& window, const std::string& key) {
    QTreeWidget* tree = window.Tree_Function_List();
    QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
    ASSERT_NE(item, nullptr) << key;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

void NewcomerDoubleClick(QTableWidget* grid, int row) {
    const QPoint at = grid->visualItemRect(grid->item(row, 1)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

class NewcomerRoad : public ::testing::Test {
protected:
    void SetUp() override {
        tamblet::CGI_SetDiagnostics(false);
        AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
        ASSERT_TRUE(fs::is_empty(g_AppPath));

        simrec::RecorderSetup plainSetup = NewcomerRecorder("127.0.0.2", simrec::Family::Plain, 0);
        plainSetup.accounts = {{"admin", "plain-Secret"}};
        simrec::RecorderSetup vornSetup =
            NewcomerRecorder("127.0.0.3", simrec::Family::Vorn, kNewcomerChannels);
        vornSetup.accounts = {{"vorpa", "vorpa"}};
        for (auto* s : {&plainSetup, &vornSetup}) {
            recorders.push_back(std::make_unique<simrec::SimRecorder>(*s));
            std::string why;
            ASSERT_EQ(recorders.back()->Start(&why), rt::kSuccess) << why;
        }
        // The LAN search asks on loopback, where the Vorn recorder answers.
        recorderstest::SearchOnlyFor(*recorders[1]);
    }
    void TearDown() override {
        start.reset();
        Form_COM::Unload();
        recorders.clear();
        veskor::SEARCH_SetNetworkPlan(veskor::DefaultNetworkPlan());
    }
    // The stored rows of recorder `number`: one text per column, by channel.
    static std::vector<std::vector<std::string>> StoredRows(db::Connection& c, int number,
                                                            const std::vector<std::string>& columns) {
        std::string select;
        for (const std::string& col : columns) select += (select.empty() ? "" : ", ") + col;
        db::Recordset rs;
        rs.OpenQuery(c, "SELECT " + select + " FROM Zelm WHERE iZelm_Num = ? ORDER BY iSub_Channel",
                     {db::Value(static_cast<int16_t>(number))});
        std::vector<std::vector<std::string>> out;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            std::vector<std::string> row;
            for (const std::string& col : columns)
                row.push_back(rs.Field(col).IsNull() ? "NULL" : rs.Field(col).ToText());
            out.push_back(row);
        }
        return out;
    }
    // The channel dialog the add opened under `owner`, once it has read the recorder.
    static Form_SelectCH* ChannelDialog(const QObject* owner) {
        Form_SelectCH* found = nullptr;
        WaitFor(
            [&] {
                for (Form_SelectCH* d : owner->findChildren<Form_SelectCH*>())
                    if (d->isVisible() && !d->logic().Busy() && !d->logic().Rows().empty()) found = d;
                return found != nullptr;
            },
            20s);
        return found;
    }

    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    std::unique_ptr<SetupStart> start;
};

TEST_F(NewcomerRoad, FromAFreshInstallationToLiveVideo) {
    const simrec::SimRecorder& plain = *recorders[0];
    const simrec::SimRecorder& vorn = *recorders[1];
    start = std::make_unique<SetupStart>();
    start->Begin();
    Form_Initial& window = start->window();
    ASSERT_TRUE(WaitFor([&] { return window.isVisible(); }, 20s)) << "no account: no login";
    ASSERT_EQ(g_LoginUser, "Anonymous_Freeuser");

    // The window on its own picture, and the system page in front counting
    // the screens.
    const QImage background = ShippedPicture("Skin/Harlowe_Initial.gif");
    ASSERT_FALSE(background.isNull());
    {
        const QImage shown = window.grab().toImage();
        for (const QPoint at : {QPoint(20, 400), QPoint(990, 400), QPoint(500, 20)})
            EXPECT_EQ(shown.pixelColor(at), background.pixelColor(at)) << at.x() << "," << at.y();
    }
    auto* screens = window.findChild<QLabel*>(QStringLiteral("Label2_fm0(9)"));
    ASSERT_NE(screens, nullptr);
    EXPECT_TRUE(screens->isVisible());
    EXPECT_EQ(screens->text().toInt(), QGuiApplication::screens().size()) << screens->text().toStdString();

    auto* pages = window.findChild<Form_RecorderPages*>(QStringLiteral("RecorderPages"));
    ASSERT_NE(pages, nullptr);
    NewcomerNode(window, "Manual Control");
    ASSERT_EQ(window.ShownPage(), 2);
    EXPECT_EQ(pages->Tree_Zelmlist_fm2()->topLevelItemCount(), 0);

    // Add, by address: the plain recorder, its channels ticked.
    QTest::mouseClick(pages->Cmd_Device_fm2(0), Qt::LeftButton);
    Form_AddZelm* add = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (add = NewcomerVisible<Form_AddZelm>(&window)) != nullptr; }, 10s));
    const std::string entries[] = {"Hall", plain.Address(), std::to_string(plain.HttpPort()), "admin",
                                   "plain-Secret"};
    for (int i = 0; i < 5; ++i) QTest::keyClicks(add->Text1(i), QString::fromStdString(entries[i]));
    QTest::mouseClick(add->AddZelm(0), Qt::LeftButton);
    Form_SelectCH* channels = ChannelDialog(add);
    ASSERT_NE(channels, nullptr);
    EXPECT_EQ(channels->logic().Rows().size(), static_cast<std::size_t>(kNewcomerChannels));
    QTest::mouseClick(channels->Cmd_Submit(0), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return NewcomerVisible<Form_AddZelm>(&window) == nullptr; }, 20s));
    EXPECT_EQ(g_ZelmInfoEdit[0].sZelm_IP, plain.Address());

    // The LAN search lists the Vorn recorder; a double click, empty boxes.
    QTest::mouseClick(pages->cmdSearchZelm(), Qt::LeftButton);
    ASSERT_TRUE(pages->Logic().Searching());
    ASSERT_TRUE(WaitFor([&] { return !pages->Logic().Searching(); }, 30s));
    QTableWidget* found = pages->Grid_SearchResult();
    ASSERT_EQ(found->rowCount(), 1);
    EXPECT_EQ(found->item(0, 1)->text().toStdString(), vorn.Address());
    EXPECT_EQ(found->item(0, 5)->text().toStdString(), "0A-1B-2C-3D-4E-5F");
    NewcomerDoubleClick(found, 0);
    Form_UserPass* prompt = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (prompt = NewcomerVisible<Form_UserPass>(&window)) != nullptr; }, 10s));
    QTest::mouseClick(prompt->Command1(), Qt::LeftButton);
    channels = ChannelDialog(&window);
    ASSERT_NE(channels, nullptr);
    QTest::mouseClick(channels->Cmd_Submit(0), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !g_ZelmInfoEdit[1].sZelm_IP.empty() && !pages->Logic().Busy(); }, 20s));
    EXPECT_EQ(g_ZelmInfoEdit[1].sZelm_Name, vorn.Address()) << "a found recorder is named by its address";
    EXPECT_TRUE(pages->Logic().sUserTmp().empty());
    EXPECT_EQ(pages->Tree_Zelmlist_fm2()->topLevelItemCount(), 2);
    // The recorder tree's pictures: a recorder of each family, a channel.
    {
        QTreeWidget* tree = pages->Tree_Zelmlist_fm2();
        const struct {
            QTreeWidgetItem* item;
            const char* picture;
        } icons[] = {{tree->topLevelItem(0), "Skin/Harlowe_DeviceImgList_02.gif"},
                     {tree->topLevelItem(1), "Skin/Harlowe_DeviceImgList_03.gif"},
                     {tree->topLevelItem(0)->child(0), "Skin/Harlowe_DeviceImgList_04.gif"}};
        for (const auto& i : icons) {
            SCOPED_TRACE(i.picture);
            ASSERT_NE(i.item, nullptr);
            EXPECT_EQ(
                i.item->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                ShippedPicture(i.picture).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }

    // Save.
    NewcomerNode(window, "Save");
    ASSERT_TRUE(NewcomerAnswerYes());
    ASSERT_TRUE(WaitFor(
        [&] { return window.Exit().CurrentPhase() == ExitFlow::Phase::Idle && !window.Copies().ExitCheck(); },
        20s));
    {
        db::Connection c;
        ASSERT_EQ(c.Open(Module_DB_Access::DatabaseFile(), Module_DB_Access::kShippedDatabasePassword),
                  db::OpenStatus::kOpen);
        const std::vector<std::string> columns = {"sZelm_DeviceType", "iZelm_VideoPort", "iZelm_Maxchannel",
                                                  "iSub_Channel",     "sZelm_UserName",  "sZelm_Password"};
        struct Expected {
            const simrec::SimRecorder* rec;
            const char* type;
            const char* user;
            const char* password;
        };
        const Expected expected[] = {{&plain, "Zelm", "admin", "plain-Secret"},
                                     {&vorn, "CaddowVorn", "vorpa", "vorpa"}};
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            const Expected& e = expected[n - 1];
            const auto rows = StoredRows(c, n, columns);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(kNewcomerChannels));
            for (std::size_t ch = 0; ch < rows.size(); ++ch) {
                EXPECT_EQ(rows[ch][0], e.type);
                EXPECT_EQ(rows[ch][1], std::to_string(e.rec->VtcPort()));
                EXPECT_EQ(rows[ch][2], std::to_string(kNewcomerChannels));
                EXPECT_EQ(rows[ch][3], std::to_string(ch + 1));
                EXPECT_EQ(rows[ch][4], e.user);
                EXPECT_NE(rows[ch][5], e.password) << "no clear password";
                EXPECT_EQ(InstallSecrets::RevealSecret(rows[ch][5]), e.password);
            }
            for (const char* table : {"RecData", "RecDataNoFinished"}) {
                db::Recordset t;
                char name[32];
                std::snprintf(name, sizeof name, "%s%04d", table, n);
                t.OpenQuery(c, "SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' AND name = ?",
                            {db::Value(std::string(name))});
                EXPECT_EQ(t.Field("n").ToText(), "1") << name;
            }
        }
    }

    // A channel of the tree: moving pictures in the preview within 5 s.
    QTreeWidgetItem* channel = nullptr;
    for (QTreeWidgetItemIterator it(pages->Tree_Zelmlist_fm2()); *it != nullptr; ++it)
        if ((*it)->childCount() == 0 && (*it)->parent() != nullptr && channel == nullptr) channel = *it;
    ASSERT_NE(channel, nullptr);
    channel->parent()->setExpanded(true);
    pages->Tree_Zelmlist_fm2()->scrollToItem(channel);
    const QRect place = pages->Tree_Zelmlist_fm2()->visualItemRect(channel);
    QTest::mouseClick(pages->Tree_Zelmlist_fm2()->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    pellion::CPellionCtrl* video = pages->Video();
    ASSERT_TRUE(WaitFor([&] { return video->PicturesTaken() > 0; }, 5s)) << "no picture in the preview";
    const long first = video->PicturesTaken();
    EXPECT_TRUE(WaitFor([&] { return video->PicturesTaken() > first + 5; }, 5s))
        << "the preview stands still";

    // The overview: each channel's detection strip, every detection off.
    NewcomerNode(window, "Camera Setting");
    ASSERT_EQ(window.ShownPage(), 1);
    {
        QTableWidget* overview = pages->Grid_Zelm();
        ASSERT_EQ(overview->rowCount(), 2 * kNewcomerChannels);
        for (int row = 0; row < overview->rowCount(); ++row)
            EXPECT_EQ(overview->item(row, 12)->data(Qt::DecorationRole).value<QPixmap>().size(),
                      QSize(64, 16))
                << row;
    }

    // Not one picture of the way was missing.
    const std::string log = testsupport::LogText(g_AppPath);
    EXPECT_EQ(log.find("no picture"), std::string::npos) << log;
    EXPECT_EQ(log.find("no window picture"), std::string::npos) << log;

    // MainViewer: the installation's main client (a stand-in that notes its
    // start) starts, the setup program ends.
    const fs::path feltmark = fs::path(g_AppPath) / "Feltmark";
    std::ofstream(feltmark) << "#!/bin/sh\necho started >> \"$0.started\"\n";
    fs::permissions(feltmark, fs::perms::owner_all);
    NewcomerNode(window, "MainViewer");
    ASSERT_TRUE(NewcomerAnswerYes());
    const fs::path started = fs::path(g_AppPath) / "Feltmark.started";
    ASSERT_TRUE(WaitFor([&] { return fs::exists(started); }, 20s));
    ASSERT_TRUE(WaitFor([&] { return window.Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s));

    // The main client on that folder.
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CADDOW_NEWCOMER_HOME"), QString::fromStdString(g_AppPath));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(
        QString::fromStdString((fs::path(CADDOW_BIN_DIR) / ".." / "tests" / "client_tests").string()),
        {QStringLiteral("--gtest_filter=NewcomerRoadClient.*")});
    ASSERT_TRUE(client.waitForFinished(180000));
    const std::string output = client.readAll().toStdString();
    EXPECT_EQ(client.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
