// The login dialog offscreen, typed into with QTest, against users whose
// passwords are stored as the setup program stores them (salted hashes),
// and its logo on a new installation and on one with a logo of its own.
#include "common/ui/Form_Login.h"

#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Each test starts with alice and bob in g_UserData and a dialog already shown. Message boxes go
// to a recording handler instead of the screen, so a refusal returns to the test at once and its
// text can be read from shown_.
class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: bob is pushed after alice, and the login test expects him at index 1.
        for (const auto& [name, password, group] :
             {std::tuple{"alice", "Secret-1", 2}, std::tuple{"bob", "hunter2", 3}}) {
            UserDataItem u;
            u.sUser = name;
            u.sPSWD = Module_DB_Access::MakeUserPassword(password);
            u.iGroup = static_cast<int16_t>(group);
            g_UserData.push_back(u);
        }
        // Answers Ok without waiting, where a real modal box would hold up the click that raised
        // it. It also checks that the box belongs to the dialog now open and not to one that
        // Open() has replaced.
        Module_PublicFunction::SetMessageBoxHandler(
            [this](QWidget* owner, const std::string& text, const std::string& caption, const MsgBoxStyle&) {
                EXPECT_EQ(owner, dialog_.get());
                EXPECT_EQ(caption, " Information");
                shown_.push_back(text);
                return Module_PublicFunction::MsgBoxResult::Ok;
            });
        Open();
    }
    // Gives the test a fresh dialog, so a test can call it once per round. The old spy goes before
    // the dialog it watches, and shown_ is emptied last so that it holds just what the test itself
    // provokes.
    void Open() {
        finished_.reset();
        dialog_ = std::make_unique<Form_Login>();
        dialog_->show();
        finished_ = std::make_unique<QSignalSpy>(dialog_.get(), &QDialog::finished);
        shown_.clear();
    }
    // The handler holds this fixture's address and the setting outlives the test, so it has to be
    // taken out before the fixture is destroyed.
    void TearDown() override { Module_PublicFunction::SetMessageBoxHandler({}); }

    // Keys add to what a box already holds, and an empty string sends none. A caller that reuses a
    // dialog must clear both boxes first.
    void Type(const char* user, const char* password) {
        QTest::keyClicks(dialog_->txtLogin(0), QString::fromUtf8(user));
        QTest::keyClicks(dialog_->txtLogin(1), QString::fromUtf8(password));
    }
    // Index 1 is the button picture shown while the pointer is elsewhere; index 0 is its
    // highlighted twin.
    void ClickOk() { QTest::mouseClick(dialog_->imgBtn_OK(1), Qt::LeftButton); }
    QString Box(int i) const { return dialog_->txtLogin(i)->text(); }

    // Members are destroyed in reverse order, so the spy goes before the dialog here too.
    std::unique_ptr<Form_Login> dialog_;
    std::unique_ptr<QSignalSpy> finished_;
    std::vector<std::string> shown_;
};

}  // namespace

TEST_F(LoginDialogTest, RefusedEntriesShowTheirMessageAndMoveTheFocus) {
    // The name is checked before the password, so two blank boxes give one message, about the
    // user. A wrong password keeps the name and clears the password box alone; an unknown name
    // clears both and sends the focus back to the name. Names are case-sensitive: "Alice" is
    // refused like "carol", with the same message a wrong password gets.
    const struct {
        const char* user;
        const char* password;
        const char* message;
        const char* userAfter;
        const char* passwordAfter;
        // Index of the txtLogin box that must have the focus afterwards: 0 for the name, 1 for the
        // password.
        int focus;
    } cases[] = {
        {"", "", "User Field is Blank !", "", "", 0},
        {"", "Secret-1", "User Field is Blank !", "", "Secret-1", 0},
        {"alice", "", "Password Field is Blank !", "alice", "", 1},
        {"alice", "secret-1", "Incorrect User Account or Password !", "alice", "", 1},
        {"carol", "Secret-1", "Incorrect User Account or Password !", "", "", 0},
        {"Alice", "Secret-1", "Incorrect User Account or Password !", "", "", 0},
    };
    for (const auto& c : cases) {
        // One dialog serves all the rows, and a refused row can leave text behind, such as "alice"
        // after a wrong password.
        dialog_->txtLogin(0)->clear();
        dialog_->txtLogin(1)->clear();
        shown_.clear();
        Type(c.user, c.password);
        ClickOk();
        EXPECT_THAT(shown_, ElementsAre(c.message)) << c.user << "/" << c.password;
        EXPECT_EQ(Box(0), QString::fromUtf8(c.userAfter)) << c.user;
        EXPECT_EQ(Box(1), QString::fromUtf8(c.passwordAfter)) << c.user;
        EXPECT_EQ(dialog_->focusWidget(), dialog_->txtLogin(c.focus)) << c.user;
        // The spy counts over all the rows, so zero here means that no refusal so far has closed
        // the dialog.
        EXPECT_EQ(finished_->count(), 0);
        EXPECT_EQ(g_bLoginOK, 0);
        EXPECT_EQ(g_LoginUser, "");
    }
}

TEST_F(LoginDialogTest, OkOrEnterInThePasswordBoxLogsTheUserIn) {
    for (const bool byEnter : {false, true}) {
        Open();
        // Put back before each round, or the second could pass on what the first one left.
        g_LoginUser.clear();
        g_LoginUserIndex = -1;
        g_bLoginOK = 0;
        Type("bob", "hunter2");
        if (byEnter) {
            // Enter in the name box does nothing special.
            QTest::keyClick(dialog_->txtLogin(0), Qt::Key_Return);
            EXPECT_EQ(finished_->count(), 0);
            QTest::keyClick(dialog_->txtLogin(1), Qt::Key_Return);
        } else {
            ClickOk();
        }
        EXPECT_TRUE(shown_.empty());
        // The result below means something only once the dialog has finished, hence the ASSERT.
        ASSERT_EQ(finished_->count(), 1) << byEnter;
        EXPECT_EQ(dialog_->result(), QDialog::Accepted);
        EXPECT_EQ(g_LoginUser, "bob");
        EXPECT_EQ(g_LoginUserIndex, 1);
        // These flags use -1 for yes and 0 for no.
        EXPECT_EQ(g_bLoginOK, -1);
        EXPECT_EQ(g_bClosing, 0);
    }
}

TEST_F(LoginDialogTest, CancelAndEscapeLogNobodyInAndCloseTheProgram) {
    for (const bool byEscape : {false, true}) {
        Open();
        g_bClosing = 0;
        // Starts at the opposite of the expected value, so the 0 found below must have been
        // written by the cancelling. The typed name and password are valid, which shows that
        // cancelling wins over them.
        g_bLoginOK = -1;
        Type("alice", "Secret-1");
        if (byEscape) {
            QTest::keyClick(dialog_->txtLogin(1), Qt::Key_Escape);
        } else {
            QTest::mouseClick(dialog_->imgBtn_Exit(0), Qt::LeftButton);
        }
        ASSERT_EQ(finished_->count(), 1);
        EXPECT_EQ(dialog_->result(), QDialog::Rejected);
        EXPECT_EQ(g_bLoginOK, 0);
        EXPECT_EQ(g_bClosing, -1);
        EXPECT_EQ(g_LoginUser, "");
        EXPECT_TRUE(shown_.empty());
    }
}

TEST_F(LoginDialogTest, CaptionsComeFromTheLanguageAndTheButtonsHighlightUnderThePointer) {
    EXPECT_EQ(dialog_->imgBtn_OK(1)->toolTip(), "Submit");
    EXPECT_EQ(dialog_->imgBtn_Exit(1)->toolTip(), "Cancel");
    QStringList captions;
    for (QLabel* label : dialog_->findChildren<QLabel*>()) captions << label->text();
    EXPECT_TRUE(captions.contains("User"));
    EXPECT_TRUE(captions.contains("Password"));
    EXPECT_EQ(captions.count("Feltmark"), 2);

    // The events are sent by hand, as no real pointer moves here. Entering the button swaps
    // picture 1 for picture 0; the swap back comes from a mouse move over the dialog itself, at a
    // point away from the button, and not from a leave event.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(dialog_->imgBtn_OK(1), &enter);
    EXPECT_FALSE(dialog_->imgBtn_OK(1)->isVisible());
    EXPECT_TRUE(dialog_->imgBtn_OK(0)->isVisible());
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), dialog_->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog_.get(), &move);
    EXPECT_TRUE(dialog_->imgBtn_OK(1)->isVisible());
}

// A new installation holds no pictures: the dialog shows the logo beside the
// programs; an installation's own logo (here a wide one) goes before it.
// Either shows in the rendered dialog, fitted into its place.
TEST_F(LoginDialogTest, TheLogoIsTheInstallationsOwnElseTheOneBesideThePrograms) {
    AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
    const fs::path shipped = fs::path(CADDOW_BIN_DIR) / "Images" / "Caddow_Icon.gif";
    const fs::path wide = fs::path(CADDOW_BIN_DIR) / "Images" / "Loading.gif";
    const fs::path own = fs::path(g_AppPath) / "Images" / "Caddow_Icon.gif";
    // The round without an own logo has to come first, because the file copied in the second round
    // stays in the folder.
    for (const bool ownLogo : {false, true}) {
        SCOPED_TRACE(ownLogo ? "the installation's own logo" : "a new installation");
        if (ownLogo) {
            fs::create_directories(own.parent_path());
            fs::copy_file(wide, own);
        }
        // Opened after the copy, so that this dialog finds the file when it looks for its logo.
        Open();
        const QImage picture(QString::fromStdString((ownLogo ? wide : shipped).string()));
        ASSERT_FALSE(picture.isNull());
        // FitLogo works in twips, 15 to the pixel, so the size is multiplied on the way in and
        // divided on the way out. The division drops the remainder: 667 twips become 44 pixels.
        const auto fitted = Form_Login_Logic::FitLogo(picture.width() * 15, picture.height() * 15);
        const QSize size(fitted[0] / 15, fitted[1] / 15);
        QLabel* logo = dialog_->Image1();
        EXPECT_EQ(logo->pixmap().size(), size);
        // The rendered dialog shows the picture's middle in the middle of the
        // logo's place.
        const QImage expected = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
        // name() compares red, green and blue and leaves out the alpha.
        EXPECT_EQ(dialog_->grab().toImage().pixelColor(logo->geometry().center()).name(),
                  expected.pixelColor(expected.rect().center()).name());
    }
}

TEST(LoginLogo, ALogoIsFittedIntoItsPlaceKeepingItsProportions) {
    // The place is 5535 x 1335 twips, and a logo that fits keeps its size. Halving 11070 x 1335
    // gives a height of 667.5, cut to 667. For 11070 x 5340 the width step gives 5535 x 2670,
    // still too high, and the height step halves it again to 2767 x 1335.
    const struct {
        int32_t w, h, fw, fh;
    } cases[] = {
        {3000, 1000, 3000, 1000},   // fits
        {11070, 1335, 5535, 667},   // too wide
        {2000, 2670, 1000, 1335},   // too high
        {11070, 5340, 2767, 1335},  // both, width first
    };
    for (const auto& c : cases) {
        const auto fitted = Form_Login_Logic::FitLogo(c.w, c.h);
        EXPECT_EQ(fitted[0], c.fw) << c.w << "x" << c.h;
        EXPECT_EQ(fitted[1], c.fh) << c.w << "x" << c.h;
    }
}
