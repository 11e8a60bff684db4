// The OSD Setting dialog offscreen: what it opens on, Cancel after Default,
// OK storing into the player, and the bar's text helper.
#include "player/windows/COsdSettingDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "player/app/CPlayerApp.h"
#include "player/windows/RecordBar.h"
#include "tests/player/app/FakePlayerModules.h"

namespace {

// The display zone (20, summer time on) and the file's zone (3, off) differ so that a test can
// tell which pair a control shows. The fake modules are built on log, so log is declared before
// app and outlives it.
struct OsdDialogRig {
    playertest::CallLog log;
    CPlayerApp app{std::make_unique<playertest::FakePlayerModules>(log)};
    OsdDialogRig() {
        app.State().timeZone = 20;
        app.State().summerTime = 1;
        app.State().fileTimeZone = 3;
        app.State().fileSummerTime = 0;
    }
};

TEST(COsdSettingDlg, CancelAfterDefaultChangesNothing) {
    OsdDialogRig rig;
    COsdSettingDlg dialog(rig.app);
    // Rows count from zero and zones from one: zone 20 is row 19.
    EXPECT_EQ(dialog.ZoneList()->currentIndex(), 19);
    EXPECT_TRUE(dialog.AutoSize()->isChecked());
    EXPECT_FALSE(dialog.SizeList()->isEnabled());
    dialog.Default();
    // Default puts the file's pair into the controls: zone 3 is row 2, with summer time off.
    EXPECT_EQ(dialog.ZoneList()->currentIndex(), 2);
    EXPECT_FALSE(dialog.SummerBox()->isChecked());
    dialog.reject();
    // Cancel must leave the pair the dialog opened on, although the controls were showing the
    // file's pair.
    EXPECT_EQ(rig.app.State().timeZone.load(), 20);
    EXPECT_EQ(rig.app.State().summerTime.load(), 1);
}

TEST(COsdSettingDlg, OkStoresTheControlsAndTheColourDialogStartsOnBlack) {
    OsdDialogRig rig;
    rig.app.osd.textColour = 0x00FF00;
    COsdSettingDlg dialog(rig.app);
    QSignalSpy stored(&dialog, &COsdSettingDlg::SettingsStored);
    dialog.CustomSize()->click();
    EXPECT_TRUE(dialog.SizeList()->isEnabled());
    dialog.SizeList()->setCurrentIndex(5);  // "14"
    dialog.Transparent()->click();
    EXPECT_FALSE(dialog.BackgroundChange()->isEnabled());
    dialog.ChangeTextColour();
    ASSERT_NE(dialog.ColourDialog(), nullptr);
    // The stored text colour is green, yet the colour dialog is expected to open on black.
    EXPECT_EQ(dialog.ColourDialog()->currentColor(), QColor(Qt::black));
    dialog.ColourDialog()->setCurrentColor(QColor(1, 2, 3));
    dialog.ColourDialog()->accept();
    dialog.ZoneList()->setCurrentIndex(4);
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(stored.count(), 1);
    EXPECT_EQ(rig.app.osd.textSize, 14u);
    EXPECT_EQ(rig.app.osd.transparentBackground, 1u);
    // Red sits in the highest of the three bytes: QColor(1, 2, 3) becomes 0x010203.
    EXPECT_EQ(rig.app.osd.textColour, 0x010203u);
    // The opening step in reverse: row 4 is stored as zone 5.
    EXPECT_EQ(rig.app.State().timeZone.load(), 5);
}

TEST(RecordBar, SetTextIfChangedLeavesTheSameTextAlone) {
    QLineEdit edit(QStringLiteral("12:00"));
    QSignalSpy changed(&edit, &QLineEdit::textChanged);
    // The result tells whether the text was replaced, and the signal count has to agree with it.
    EXPECT_FALSE(SetTextIfChanged(&edit, QStringLiteral("12:00")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(SetTextIfChanged(&edit, QStringLiteral("12:01")));
    EXPECT_EQ(changed.count(), 1);
}

}  // namespace
