// The notification server page in the setup program's own window,
// offscreen, on the real database file: a profile typed in with the keys,
// saved on the page and then by the setup's save, is in table ListenServer
// with its password protected; the main client's loader reads it back and
// its sender delivers an event mail with it to the test mail server. A test
// mail to a server that never answers leaves the page held and busy while a
// 10 ms timer keeps its pace, until the bound on the page's clock ends it.
#include "setup/event/Form_NotificationPage.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/host/Form_COM.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/notify/SMTPClient.h"
#include "common/notify/SendEventLogic.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"
#include "setup/shell/Form_Initial.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/setup/event/EventWindowTest.h"
#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>

namespace {

using namespace notification;
using namespace std::chrono_literals;
using F = Field;

using eventwindowtest::CloseBoxes;

class NotificationPageWindowTest : public eventwindowtest::SetupWindowDbTest {
protected:
    Form_NotificationPage* Page() const {
        return qobject_cast<Form_NotificationPage*>(
            window->get()->Frame_Setting(Form_NotificationPage::kPage));
    }
    void ClickRow(Kind kind, int row) {
        QTableWidget* grid = Page()->Grid(kind);
        const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Replaces the field's text by typing `keys` into it.
    void TypeInto(F field, const char* keys) {
        QLineEdit* edit = Page()->Edit(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, keys);
    }
};

TEST_F(NotificationPageWindowTest, ATypedProfileSavedByTheSetupIsWhatTheMainClientMailsWith) {
    testsupport::TempDir out;
    testsupport::PeerServer server("smtp_server.py", {out.path().string(), "--login", "station:m41l-pw"});
    ASSERT_NE(server.port(), 0);

    window->get()->OpenPage(6);
    Form_NotificationPage* page = Page();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());
    EXPECT_TRUE(page->FieldFrame(kMail)->isVisible());
    EXPECT_FALSE(page->FieldFrame(kFtp)->isVisible());
    EXPECT_FALSE(page->cmdEvent(1)->isEnabled());

    ClickRow(kMail, 1);
    ASSERT_EQ(page->logic().Selected(), 1);
    EXPECT_TRUE(page->cmdEvent(0)->isEnabled());
    EXPECT_FALSE(page->cmdEvent(1)->isEnabled());

    TypeInto(F::MailFrom, "station@site.test");
    TypeInto(F::MailServer, "127.0.0.1");
    TypeInto(F::MailPort, "123456x");
    EXPECT_EQ(page->Edit(F::MailPort)->text(), "12345") << "a sixth digit and a letter are refused";
    for (int i = 0; i < 5; ++i) QTest::keyClick(page->Edit(F::MailPort), Qt::Key_Backspace);
    QTest::keyClicks(page->Edit(F::MailPort), std::to_string(server.port()).c_str());
    TypeInto(F::MailUser, "station");
    TypeInto(F::MailPassword, "m41l-pw");
    EXPECT_EQ(page->Edit(F::MailPassword)->echoMode(), QLineEdit::Password);
    TypeInto(F::MailName, "Guard");
    TypeInto(F::MailReceipt, "guard@site.test");
    ASSERT_TRUE(page->cmdEvent(1)->isEnabled());

    QTest::mouseClick(page->cmdEvent(1), Qt::LeftButton);
    EXPECT_TRUE(CloseBoxes().empty());
    EXPECT_EQ(g_ListenServerEdit[1].bChanged, 1);
    EXPECT_EQ(g_ListenServerEdit[1].sMailPassword, "m41l-pw");
    EXPECT_FALSE(page->cmdEvent(0)->isEnabled());
    EXPECT_EQ(page->Grid(kMail)->item(0, 6)->text(), "*******");
    EXPECT_EQ(page->Grid(kMail)->columnWidth(6), 0);

    ASSERT_TRUE(window->get()->Save().SaveCheck());
    EXPECT_EQ(g_ListenServerEdit[1].bChanged, 0);
    db::RowReader raw(Module_DB_Access::SharedConnection(),
                      "SELECT sMailPassword FROM ListenServer ORDER BY rowid");
    ASSERT_TRUE(raw.Step());
    EXPECT_NE(raw.Column(0).ToText(), "m41l-pw") << "stored protected";

    // The main client's side: loaded anew, queued by an event, sent.
    g_ListenServer = {};
    Module_DB_Access::GetListenServer();
    ASSERT_EQ(g_ListenServer[1].sMailPassword, "m41l-pw");
    ASSERT_EQ(g_ListenServer[1].lMailPort, server.port());
    g_SendQueues.Clear();
    g_EventTrigger[7] = EventTriggerInfo{};
    g_EventTrigger[7].Mail_1 = -1;
    Module_PublicFunction::SendQueueStr_Set(7, "NVR -1 CH-2 Sensor Detect", false);
    ASSERT_EQ(g_SendQueues.mail.size(), 1u);
    notifytest::ReadMail got;
    ASSERT_TRUE(eventwindowtest::SendFirstMail(out.path(), got));
    EXPECT_EQ(got.fields["mail_from"], "station@site.test");
    EXPECT_EQ(got.fields["rcpt_tos"], "guard@site.test");
    EXPECT_EQ(got.fields["login"], "station");
}

TEST_F(NotificationPageWindowTest, ATestToASilentServerHoldsThePageWhileTimersKeepTheirPace) {
    notifytest::ScriptedServer silent({});
    rt::ManualClock clock;
    // The page anew, its mails bounded on the test's clock.
    Form_NotificationPage& page = Form_NotificationPage::Install(*window->get(), nullptr, &clock);
    window->get()->OpenPage(600);
    window->get()->OpenPage(6);
    ClickRow(kMail, 1);
    TypeInto(F::MailFrom, "station@site.test");
    TypeInto(F::MailServer, "127.0.0.1");
    TypeInto(F::MailPort, std::to_string(silent.port()).c_str());
    TypeInto(F::MailName, "Guard");
    TypeInto(F::MailReceipt, "guard@site.test");
    const ListenServerInfo before = g_ListenServerEdit[1];

    int ticks = 0;
    QTimer pace;
    pace.setInterval(10);
    QObject::connect(&pace, &QTimer::timeout, [&] { ++ticks; });
    pace.start();
    QTest::mouseClick(page.cmdEvent(0), Qt::LeftButton);
    ASSERT_TRUE(page.logic().Testing());
    QTest::qWait(300);
    EXPECT_GE(ticks, 15) << "the window's timers go on while the test waits";
    EXPECT_TRUE(page.BusyLabel()->isVisible());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(page.cmdEvent(i)->isEnabled()) << i;
    EXPECT_FALSE(window->get()->Tree_Function_List()->isEnabled()) << "no save or exit meanwhile";

    // The reply's bound passes on the page's clock: the mail fails.
    clock.Advance(std::chrono::seconds(SMTPClient::kMailSeconds + 1));
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return !page.logic().Testing(); }, 10s));
    EXPECT_EQ(CloseBoxes(), std::vector<std::string>{Module_PublicFunction::GetLangText(490)});
    EXPECT_TRUE(page.cmdEvent(0)->isEnabled());
    EXPECT_TRUE(page.cmdEvent(3)->isEnabled());
    EXPECT_FALSE(page.BusyLabel()->isVisible());
    EXPECT_TRUE(window->get()->Tree_Function_List()->isEnabled());
    EXPECT_EQ(g_ListenServerEdit[1].sMailServer, before.sMailServer);
    EXPECT_EQ(g_ListenServerEdit[1].bChanged, before.bChanged);
}

}  // namespace
