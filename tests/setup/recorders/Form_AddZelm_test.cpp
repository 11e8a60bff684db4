// The add-recorder dialog offscreen over a stand-in for the setup window,
// typed into as an operator types: the free numbers it lists, its captions,
// what the port box takes, the checks' messages and focus, Enter only in
// the password box, and a host name looked up while the dialog waits.
// Requests go to a device command control that only notes them: what the
// dialog sends is all these tests look at.
#include "setup/recorders/Form_AddZelm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "common/command/DeviceRequestRunner.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/RequestScope.h"
#include "tests/setup/recorders/AddZelmTestCopies.h"
#include "tests/support/TempAppPath.h"

namespace {

using Module_PublicFunction::GetLangText;

// Takes every request and keeps it under way until told to drop them all.
class AddZelmNotingControl final : public DeviceRequestRunner::Control {
public:
    int32_t CGITimeout() const override { return timeout; }
    void CGITimeout(int32_t seconds) override { timeout = seconds; }
    int32_t GeneralCGI(const std::string& ip, int32_t port, const std::string& user, const std::string&,
                       int32_t, const std::string& path, const std::string&, const std::string&, int32_t,
                       int32_t) override {
        sent.push_back(user + "@" + ip + ":" + std::to_string(port) + path);
        return next++;
    }
    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string&, int32_t, int32_t) override {
        return next++;
    }
    std::string GetGeneralCGIReturn(int32_t) const override { return {}; }
    std::string GetTransmitItemValue(int32_t) const override { return {}; }
    int32_t ReleaseHandleID(int32_t, int32_t) override { return 0; }
    // Under way, or free again (ended without a reply) once dropped.
    int32_t HandleStateOf(int32_t, int32_t) const override {
        return dropped ? DeviceRequestRunner::kStateFree : 1;
    }

    int32_t timeout = 60;
    int32_t next = 1;
    bool dropped = false;
    std::vector<std::string> sent;
};

class AddZelmDialogTest : public testsupport::AppPathTest, public AddZelmTestCopies {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
    }
    void TearDown() override {
        if (dialog) delete dialog.data();
        window.reset();
    }
    Form_AddZelm& Open(Form_AddZelm::Options options = {}) {
        options.runner = &runner;
        options.copies = Copies();
        dialog = Form_AddZelm::Open(
            window.get(), [this](const Form_AddZelm::Report& r) { reports.push_back(r); },
            std::move(options));
        return *dialog;
    }
    // The operator's typing, box by box (empty boxes left alone).
    void Type(const std::array<const char*, 5>& text) {
        for (int i = 0; i < 5; ++i) {
            dialog->Text1(i)->clear();
            QTest::keyClicks(dialog->Text1(i), QString::fromUtf8(text[static_cast<std::size_t>(i)]));
        }
    }
    // The message box up over the dialog, answered: its text ("" for none).
    std::string TakeMessage() {
        QCoreApplication::processEvents();
        for (QMessageBox* box : dialog->findChildren<QMessageBox*>()) {
            if (!box->isVisible()) continue;
            const std::string text = box->text().toStdString();
            box->accept();
            QCoreApplication::processEvents();
            return text;
        }
        return {};
    }
    static bool Loop(const std::function<bool()>& done, int limitMs = 5000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    std::unique_ptr<QWidget> window;
    AddZelmNotingControl control;
    DeviceRequestRunner runner{[this]() -> DeviceRequestRunner::Control* { return &control; }};
    QPointer<Form_AddZelm> dialog;
    std::vector<Form_AddZelm::Report> reports;
};

TEST_F(AddZelmDialogTest, ItOffersTheFreeNumbersWithItsCaptionsAndEmptyBoxes) {
    for (std::size_t s : {0u, 1u, 4u}) (*zelm)[s].sZelm_IP = "10.0.0.1";
    Form_AddZelm& d = Open();
    ASSERT_TRUE(d.isVisible());
    EXPECT_TRUE(d.isModal());
    QComboBox* numbers = d.cmbZelmNo();
    ASSERT_EQ(numbers->count(), 13);
    EXPECT_EQ(numbers->currentText(), "3");
    EXPECT_EQ(numbers->itemText(2), "6");
    EXPECT_EQ(numbers->itemText(12), "16");
    EXPECT_FALSE(numbers->isEditable());
    EXPECT_EQ(d.windowTitle().toStdString(), "Zelm" + std::string(" ") + GetLangText(557));
    EXPECT_EQ(d.lbZelm(0)->text().toStdString(), "Zelm " + GetLangText(178));
    EXPECT_EQ(d.lbZelm(3)->text().toStdString(), "Zelm " + GetLangText(362));
    EXPECT_EQ(d.lbZelm(1)->text().toStdString(), GetLangText(550));
    EXPECT_EQ(d.AddZelm(0)->toolTip().toStdString(), GetLangText(552));
    EXPECT_EQ(d.AddZelm(1)->toolTip().toStdString(), GetLangText(475));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(d.Text1(i)->text().isEmpty()) << i;
    EXPECT_EQ(d.Text1(4)->echoMode(), QLineEdit::Password);

    QTest::mouseClick(d.AddZelm(1), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !reports.empty(); }));
    EXPECT_FALSE(reports[0].added);
    EXPECT_TRUE(Loop([&] { return dialog.isNull(); })) << "it deletes itself once closed";
}

TEST_F(AddZelmDialogTest, ThePortBoxTakesFiveDigitsAndTheChecksTellAndFocus) {
    Form_AddZelm& d = Open();
    QTest::keyClicks(d.Text1(2), "8,0");
    EXPECT_EQ(d.Text1(2)->text(), "80");
    QTest::keyClicks(d.Text1(2), "a-1234");
    EXPECT_EQ(d.Text1(2)->text(), "80123") << "a sixth digit is not taken";
    QTest::keyClick(d.Text1(2), Qt::Key_Backspace);
    EXPECT_EQ(d.Text1(2)->text(), "8012");
    QTest::keyClicks(d.Text1(0), "a,b");
    EXPECT_EQ(d.Text1(0)->text(), "a,b") << "other boxes take every key";

    struct Case {
        std::array<const char*, 5> text;
        int32_t message;
        int focus;
    };
    const Case cases[] = {
        {{"", "10.0.0.5", "80", "", ""}, 553, 0},        {{"Hall", "", "80", "", ""}, 491, 1},
        {{"Hall", "127.0.0.1", "80", "", ""}, 554, 1},   {{"Hall", "10.0.0.5", "", "", ""}, 492, 2},
        {{"Hall", "10.0.0.5", "70000", "", ""}, 556, 2}, {{"Hall", "10.0.0.5", "0", "", ""}, 556, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Type(c.text);
        QTest::mouseClick(d.AddZelm(0), Qt::LeftButton);
        EXPECT_EQ(TakeMessage(), GetLangText(c.message));
        EXPECT_EQ(d.focusWidget(), d.Text1(c.focus));
        EXPECT_TRUE(control.sent.empty()) << "nothing sent";
    }
    EXPECT_TRUE(reports.empty());
}

// Enter in the password box presses Add; in the other boxes it does nothing.
TEST_F(AddZelmDialogTest, EnterAddsFromThePasswordBoxOnly) {
    Form_AddZelm& d = Open();
    Type({"Hall", "10.0.0.5", "8080", "admin", "pw"});
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(d.Text1(i), Qt::Key_Return);
        QTest::keyClick(d.Text1(i), Qt::Key_Enter);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(control.sent.empty());
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(d.Text1(4), Qt::Key_Return);
    EXPECT_EQ(control.sent, std::vector<std::string>{"admin@10.0.0.5:8080/login.cgi"});
    EXPECT_FALSE(d.AddZelm(0)->isEnabled()) << "no input while a request is out";
    EXPECT_FALSE(d.Text1(0)->isEnabled());
    EXPECT_TRUE(d.Scope().Indicator()->isVisible());
    // Ended without a reply: text 221, the account emptied.
    control.dropped = true;
    runner.Step();
    EXPECT_EQ(TakeMessage(), GetLangText(221));
    EXPECT_TRUE(d.AddZelm(0)->isEnabled());
    EXPECT_TRUE(d.Text1(3)->text().isEmpty());
    EXPECT_TRUE(d.Text1(4)->text().isEmpty());
    EXPECT_EQ(d.Text1(0)->text(), "Hall") << "the rest is kept";
    EXPECT_EQ(d.focusWidget(), d.Text1(3));
    EXPECT_TRUE(reports.empty());
}

// A host name: the dialog takes no input while it is looked up; one that
// does not resolve is refused before anything is sent.
TEST_F(AddZelmDialogTest, AHostNameIsLookedUpWithoutWaiting) {
    std::function<void(bool)> answer;
    std::string asked;
    Form_AddZelm::Options options;
    options.resolve = [&](const std::string& host, std::function<void(bool)> then) {
        asked = host;
        answer = std::move(then);
    };
    Form_AddZelm& d = Open(std::move(options));
    Type({"Hall", "nvr.example", "80", "", ""});
    QTest::mouseClick(d.AddZelm(0), Qt::LeftButton);
    EXPECT_EQ(asked, "nvr.example");
    EXPECT_FALSE(d.AddZelm(0)->isEnabled());
    EXPECT_FALSE(d.AddZelm(1)->isEnabled());
    answer(false);
    EXPECT_EQ(TakeMessage(), GetLangText(554));
    EXPECT_TRUE(d.AddZelm(0)->isEnabled());
    EXPECT_TRUE(control.sent.empty());
    // The system's resolver answers by event: "localhost" resolves.
    dialog->close();
    ASSERT_TRUE(Loop([&] { return dialog.isNull(); }));
    Form_AddZelm& e = Open();
    Type({"Hall", "localhost", "80", "", ""});
    QTest::mouseClick(e.AddZelm(0), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !control.sent.empty(); }));
    EXPECT_EQ(control.sent, std::vector<std::string>{"vorpa@localhost:80/login.cgi"})
        << "the default account";
}

}  // namespace
