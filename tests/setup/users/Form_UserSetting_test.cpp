// The account and group dialogs offscreen, typed into with QTest: a new
// account stored, a missing name emptying both password boxes, a change
// showing only stars and keeping its credential, the photo reader refusing
// a file that claims a huge picture without decoding it, no typed password
// in any log file, and the group dialog's boxes storing at once.
#include "setup/users/Form_UserSetting.h"
#include "setup/users/Form_GroupSetting.h"

#include "common/config/Module_DB_Access_Users.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/users/UserTables.h"
#include "tests/setup/grid/PainterTestSupport.h"
#include "tests/setup/users/UserListsSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace formusersettingtest {
namespace {

using Logic = UserSettingLogic;

// Types and clicks into Form_UserSetting and Form_GroupSetting and checks what reaches
// g_UserDataEdit and g_UserGroupEdit. The fixture's Open sets g_EditUserIndex and iTmpchk before
// it opens the account dialog, whose closing callback leaves the outcome in result. Message boxes
// are found by ShownBox and dismissed by OkTheBox before a test goes on. Crc32, BigEndian and
// Chunk assemble a PNG in memory whose checksums are right although its claimed size is not, for
// the photo reader.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 60000 is 0xEA60 and becomes 00 00 EA 60.
std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND therefore has length 0 but still a checksum, and takes 12 bytes.
std::string Chunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A PNG of 1 KiB whose header claims width x height.
std::string ClaimingPng(uint32_t width, uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    // The explicit length 5 is needed because the literal contains zero bytes; without it the
    // string would end at the first of them. With width and height this makes the 13 bytes an IHDR
    // must have.
    png += Chunk("IHDR", BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5));
    // Fills the file up to exactly 1024 bytes. Signature and IHDR take 8 + 25 = 33, and the 24 are
    // the 12 bytes of framing for IDAT and for IEND, which leaves 967 bytes of data: 33 + 12 + 967
    // + 12 = 1024.
    png += Chunk("IDAT", std::string(1024 - png.size() - 24, '\x42'));
    png += Chunk("IEND", "");
    return png;
}

// Skips boxes that exist but are hidden, so one already answered and waiting for deletion is not
// returned. Null means no box is open.
QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

class UserDialogTest : public paintertest::PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        userlisttest::SevenGroups();
        g_UserDataEdit.assign(1, UserDataItem{});
        g_UserDataEdit[0].sUser = "alice";
        g_UserDataEdit[0].sPSWD = Module_DB_Access::MakeUserPassword("alice-secret");
        g_UserData = g_UserDataEdit;
        // These tests open the dialog without the users page, so the count is set by hand. It
        // makes alice the only administrator, whose group box is expected to be locked.
        g_AdminUserCount = 1;
        owner.resize(800, 600);
        owner.show();
    }
    // A negative index opens the dialog for a new account and sets iTmpchk to 0; an index from 0
    // up opens that entry for a change and sets it to 1. Both globals are set before the dialog is
    // created.
    Form_UserSetting* Open(int16_t userSeled) {
        Module_GridProcess::g_EditUserIndex = userSeled;
        Module_GridProcess::iTmpchk = userSeled >= 0 ? 1 : 0;
        dialog = Form_UserSetting::Open(&owner, userSeled, [this](bool saved) { result = saved; });
        return dialog;
    }
    // Compares with the text looked up by number, so the check follows the language table and not
    // a fixed wording.
    void OkTheBox(int32_t text) {
        QMessageBox* box = ShownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), Module_PublicFunction::GetLangText(text));
        QPointer<QMessageBox> gone(box);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTest::qWait(0);
    }

    QWidget owner;
    // Turns null by itself if the dialog is deleted on closing, which is why the tests accept
    // either a null pointer or a hidden dialog.
    QPointer<Form_UserSetting> dialog;
    // Empty until the callback has run, so a dialog that has not closed differs from one closed
    // without saving.
    std::optional<bool> result;
};

TEST_F(UserDialogTest, ANewAccountTypedIntoTheBoxesIsStoredWithAHash) {
    Open(-3);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle().toStdString(), "User Setting");
    EXPECT_EQ(dialog->txtUser(Logic::kName)->maxLength(), 25);
    EXPECT_EQ(dialog->txtUser(Logic::kMainMail)->maxLength(), 40);
    EXPECT_EQ(dialog->txtUser(Logic::kPassword)->echoMode(), QLineEdit::Password);
    // No name: both password boxes emptied, the rest kept.
    QTest::keyClicks(dialog->txtUser(Logic::kPassword), "carol-pw");
    QTest::keyClicks(dialog->txtUser(Logic::kConfirm), "carol-pw");
    QTest::keyClicks(dialog->txtUser(Logic::kCompany), "Acme");
    QTest::mouseClick(dialog->cmdSearch(1), Qt::LeftButton);
    OkTheBox(Logic::kNoName);
    EXPECT_TRUE(dialog->txtUser(Logic::kPassword)->text().isEmpty());
    EXPECT_TRUE(dialog->txtUser(Logic::kConfirm)->text().isEmpty());
    EXPECT_EQ(dialog->txtUser(Logic::kCompany)->text(), "Acme");

    QTest::keyClicks(dialog->txtUser(Logic::kName), "carol");
    QTest::keyClicks(dialog->txtUser(Logic::kPassword), "carol-pw");
    // Differs from the password only in the capital C, so the comparison has to respect case.
    QTest::keyClicks(dialog->txtUser(Logic::kConfirm), "Carol-pw");
    QTest::mouseClick(dialog->cmdSearch(1), Qt::LeftButton);
    OkTheBox(Logic::kPasswordsDiffer);
    // This refusal keeps what was typed, unlike the one for a missing name. The box must be
    // cleared before typing again, or the new text would be appended.
    EXPECT_EQ(dialog->txtUser(Logic::kConfirm)->text(), "Carol-pw");
    dialog->txtUser(Logic::kConfirm)->clear();
    QTest::keyClicks(dialog->txtUser(Logic::kConfirm), "carol-pw");
    dialog->cmbUser()->setCurrentIndex(2);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it for the dialog to notice the group.
    emit dialog->cmbUser()->activated(2);
    QTest::mouseClick(dialog->cmdSearch(1), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(result, true);
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
    ASSERT_EQ(g_UserDataEdit.size(), 2u);
    EXPECT_EQ(g_UserDataEdit[1].sUser, "carol");
    EXPECT_EQ(g_UserDataEdit[1].sCorp, "Acme");
    EXPECT_EQ(g_UserDataEdit[1].iGroup, 2);
    EXPECT_TRUE(Module_DB_Access::VerifyUserPassword(g_UserDataEdit[1].sPSWD, "carol-pw"));

    // Nothing typed reaches a log file, refusals or not.
    const std::string log = appPath_.LogText();
    // Shows that the refusal really was logged; otherwise the searches below could pass on an
    // empty log.
    EXPECT_NE(log.find("save user error: pswd is not same"), std::string::npos);
    for (const char* typed : {"carol-pw", "Carol-pw", "alice-secret"})
        EXPECT_EQ(log.find(typed), std::string::npos);
}

TEST_F(UserDialogTest, AChangeShowsStarsKeepsItsCredentialAndTheCloseBoxStoresNothing) {
    const std::string stored = g_UserDataEdit[0].sPSWD;
    Open(0);
    QLineEdit* password = dialog->txtUser(Logic::kPassword);
    // The box holds a fixed placeholder and not the password. Saving must recognise it as
    // untouched, or the placeholder itself would be hashed as the new password.
    EXPECT_EQ(password->text().toStdString(), Logic::kPlaceholder);
    EXPECT_NE(password->displayText(), password->text());
    EXPECT_FALSE(dialog->txtUser(Logic::kName)->isEnabled());
    EXPECT_FALSE(dialog->cmbUser()->isEnabled());  // the only administrator
    QTest::keyClicks(dialog->txtUser(Logic::kMobile), "0170");
    dialog->close();
    QTest::qWait(0);
    EXPECT_EQ(result, false);
    EXPECT_EQ(g_UserDataEdit[0].bChanged, 0);

    // Without the reset, the value from the first dialog would still be there when the second is
    // checked.
    result.reset();
    Open(0);
    QTest::keyClicks(dialog->txtUser(Logic::kMobile), "0170");
    QTest::mouseClick(dialog->cmdSearch(1), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(result, true);
    EXPECT_EQ(g_UserDataEdit[0].sPSWD, stored);
    EXPECT_EQ(g_UserDataEdit[0].sMobile, "0170");
    EXPECT_NE(g_UserDataEdit[0].bChanged, 0);
}

TEST_F(UserDialogTest, ThePhotoReaderRefusesAHugeClaimWithoutDecodingAndShowsARealPicture) {
    namespace fs = std::filesystem;
    const fs::path huge = fs::path(g_AppPath) / "huge.png";
    std::ofstream(huge, std::ios::binary) << ClaimingPng(60000, 60000);
    // The file on disk is tiny, so only the size claimed in its header can cause the refusal. At
    // four bytes a pixel, 60000 x 60000 would need 14.4 billion bytes.
    ASSERT_EQ(fs::file_size(huge), 1024u);
    QLabel frame;
    EXPECT_EQ(Form_UserSetting::ShowPicture(&frame, huge.string()), Logic::Picture::TooLarge);
    EXPECT_TRUE(frame.pixmap().isNull());

    const fs::path small = fs::path(g_AppPath) / "small.png";
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(small.string())));
    EXPECT_EQ(Form_UserSetting::ShowPicture(&frame, small.string()), Logic::Picture::Shown);
    EXPECT_FALSE(frame.pixmap().isNull());

    // The extension says picture and the content does not, which has to be told apart from a
    // picture that is too large.
    const fs::path text = fs::path(g_AppPath) / "text.png";
    std::ofstream(text) << "not a picture";
    EXPECT_EQ(Form_UserSetting::ShowPicture(&frame, text.string()), Logic::Picture::Undecodable);
}

TEST_F(UserDialogTest, TheGroupDialogStoresEachClickAndLocksPositionZero) {
    bool closed = false;
    QPointer<Form_GroupSetting> groups = Form_GroupSetting::Open(&owner, [&] { closed = true; });
    EXPECT_EQ(groups->windowTitle().toStdString(), "Group Setting");
    EXPECT_FALSE(groups->CmbPower()->isEnabled());
    EXPECT_FALSE(groups->ChkPermission(GroupSettingLogic::kPTZ)->isEnabled());
    EXPECT_FALSE(groups->ChkPermission(0)->isVisible());
    groups->CmbZelmSel()->setCurrentIndex(2);
    emit groups->CmbZelmSel()->activated(2);
    ASSERT_TRUE(groups->ChkPermission(GroupSettingLogic::kPTZ)->isEnabled());
    // Choosing a group only shows it. The mark appears with the click below.
    EXPECT_EQ(g_UserGroupEdit[2].bChanged, 0);
    QCheckBox* ptz = groups->ChkPermission(GroupSettingLogic::kPTZ);
    // Clicks near the left edge, where the box is drawn. A check box reacts only on its box and
    // label, so the centre of a wide widget could miss.
    QTest::mouseClick(ptz, Qt::LeftButton, {}, QPoint(8, ptz->height() / 2));
    EXPECT_NE(g_UserGroupEdit[2].bPTZEn, 0);
    EXPECT_NE(g_UserGroupEdit[2].bChanged, 0);
    QTest::mouseClick(groups->CmdOP(), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_TRUE(closed);
    // The right was stored by the click itself, and closing with CmdOP neither stores it again nor
    // takes it back.
    EXPECT_NE(g_UserGroupEdit[2].bPTZEn, 0);
}

}  // namespace
}  // namespace formusersettingtest
