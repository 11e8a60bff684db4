/*
 * Edits the on-screen text settings on a working copy, so the player changes only on OK. The
 * constructor fills m_logic from the player and builds the widgets; from then on Read() copies
 * widgets into m_logic and Show() copies m_logic back and updates what is enabled. A handler that
 * changes m_logic calls Read() first, because the next Show() would otherwise undo edits not yet
 * taken over. Store() ends the cycle by writing the result to the player.
 */
#include "player/windows/COsdSettingDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "player/app/CPlayerApp.h"
#include "player/engine/TZ.h"
#include "player/windows/PlayerProgramIcon.h"

namespace {

// Snapshot of the player's settings that the logic starts from. The two file zone values are input
// only: Store() does not write them back.
OsdSettingDlgLogic::Stored OsdStoredOf(CPlayerApp& app) {
    OsdSettingDlgLogic::Stored s;
    s.osd = app.osd;
    s.timeZone = app.State().timeZone.load();
    s.summerTime = app.State().summerTime.load();
    s.fileTimeZone = app.State().fileTimeZone.load();
    s.fileSummerTime = app.State().fileSummerTime.load();
    return s;
}

// Unpacks a 0xRRGGBB value: 0xFF8000 gives red 255, green 128, blue 0. Without auto-fill the frame
// would not paint its palette's Window colour.
void OsdPaintSwatch(QFrame* swatch, uint32_t rgb) {
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
    swatch->setPalette(palette);
    swatch->setAutoFillBackground(true);
    swatch->update();
}

QFrame* OsdSwatch(QWidget* parent) {
    auto* swatch = new QFrame(parent);
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    // An empty frame has no content to give it a size, so the layout needs this minimum to keep
    // the colour visible.
    swatch->setMinimumSize(40, 18);
    return swatch;
}

}  // namespace

COsdSettingDlg::COsdSettingDlg(CPlayerApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_logic(OsdStoredOf(app)) {
    setWindowTitle(QStringLiteral("OSD Setting"));
    setWindowIcon(PlayerProgramIcon());
    auto* layout = new QVBoxLayout(this);

    auto* text = new QGroupBox(QStringLiteral("Text Display Options"), this);
    auto* tg = new QGridLayout(text);
    tg->addWidget(new QLabel(QStringLiteral("Time Zone:"), text), 0, 0);
    m_zone = new QComboBox(text);
    // The list starts at zone 1, so entry numbers are one below zone numbers: entry 0 is zone 1.
    // Code that handles zoneEntry must keep that offset.
    for (int z = 1; z < TZ_NamedZoneCount; ++z) m_zone->addItem(QString::fromUtf8(TZ_ZoneNames[z]));
    tg->addWidget(m_zone, 0, 1, 1, 2);
    m_summer = new QCheckBox(QStringLiteral("Summer Time"), text);
    tg->addWidget(m_summer, 1, 0);
    auto* defaults = new QPushButton(QStringLiteral("Default"), text);
    tg->addWidget(defaults, 1, 2);
    m_showTime = new QCheckBox(QStringLiteral("Show Time"), text);
    m_showResolution = new QCheckBox(QStringLiteral("Show Resolution"), text);
    tg->addWidget(m_showTime, 2, 0);
    tg->addWidget(m_showResolution, 2, 1);
    layout->addWidget(text);

    auto* where = new QGroupBox(QStringLiteral("OSD Position"), this);
    auto* wg = new QGridLayout(where);
    wg->addWidget(new QLabel(QStringLiteral("Display at"), where), 0, 0);
    m_position = new QComboBox(where);
    // Entries follow the order of kPositions, and Read() and Show() exchange the bare index, so
    // the order of the array carries meaning.
    for (const char* p : OsdSettingDlgLogic::kPositions) m_position->addItem(QString::fromLatin1(p));
    wg->addWidget(m_position, 0, 1);
    layout->addWidget(where);

    // The doubled ampersand shows as one; a single one would mark a keyboard shortcut.
    auto* look = new QGroupBox(QStringLiteral("Customize OSD Text && Background"), this);
    auto* lg = new QGridLayout(look);
    lg->addWidget(new QLabel(QStringLiteral("Text Size:"), look), 0, 0);
    m_auto = new QRadioButton(QStringLiteral("Auto"), look);
    m_customSize = new QRadioButton(QStringLiteral("Customized"), look);
    // All four radio buttons share one parent, where Qt would treat them as a single exclusive
    // set. The two groups let size and background each keep their own choice.
    auto* sizeGroup = new QButtonGroup(look);
    sizeGroup->addButton(m_auto);
    sizeGroup->addButton(m_customSize);
    m_size = new QComboBox(look);
    for (int s : OsdSettingDlgLogic::kTextSizes) m_size->addItem(QString::number(s));
    lg->addWidget(m_auto, 0, 1);
    lg->addWidget(m_customSize, 0, 2);
    lg->addWidget(m_size, 0, 3);
    lg->addWidget(new QLabel(QStringLiteral("Text Color:"), look), 1, 0);
    m_textSwatch = OsdSwatch(look);
    lg->addWidget(m_textSwatch, 1, 1);
    auto* textChange = new QPushButton(QStringLiteral("Change"), look);
    lg->addWidget(textChange, 1, 3);
    lg->addWidget(new QLabel(QStringLiteral("Text Background Color:"), look), 2, 0);
    m_transparent = new QRadioButton(QStringLiteral("Transparent"), look);
    m_customBackground = new QRadioButton(QStringLiteral("Customized"), look);
    auto* backGroup = new QButtonGroup(look);
    backGroup->addButton(m_transparent);
    backGroup->addButton(m_customBackground);
    lg->addWidget(m_transparent, 2, 1);
    lg->addWidget(m_customBackground, 2, 2);
    m_backgroundSwatch = OsdSwatch(look);
    lg->addWidget(m_backgroundSwatch, 3, 1);
    m_backgroundChange = new QPushButton(QStringLiteral("Change"), look);
    lg->addWidget(m_backgroundChange, 3, 3);
    layout->addWidget(look);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &COsdSettingDlg::Store);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(defaults, &QPushButton::clicked, this, &COsdSettingDlg::Default);
    connect(textChange, &QPushButton::clicked, this, &COsdSettingDlg::ChangeTextColour);
    connect(m_backgroundChange, &QPushButton::clicked, this, &COsdSettingDlg::ChangeBackgroundColour);
    // One click toggles two buttons, the one chosen and the one released, so this runs twice. The
    // new button is already checked in both runs, so Read() gets the same state each time. Reading
    // before showing keeps unsaved edits in the other widgets.
    for (QRadioButton* r : {m_auto, m_customSize, m_transparent, m_customBackground})
        connect(r, &QRadioButton::toggled, this, [this] {
            Read();
            Show();
        });
    Show();
}

// Takes over everything except the two colours, which have no input widget and are changed
// directly in m_logic by PickColour().
void COsdSettingDlg::Read() {
    m_logic.zoneEntry = m_zone->currentIndex();
    m_logic.summer = m_summer->isChecked();
    m_logic.showTime = m_showTime->isChecked();
    m_logic.showResolution = m_showResolution->isChecked();
    m_logic.position = m_position->currentIndex();
    m_logic.autoSize = m_auto->isChecked();
    m_logic.sizeEntry = m_size->currentIndex();
    m_logic.transparent = m_transparent->isChecked();
}

void COsdSettingDlg::Show() {
    // Without the blockers, setChecked() below would run the toggled handler in mid-update. After
    // a reset that changes both pairs, switching the size button would call Read() while the
    // background buttons still show the old choice, and that old choice would replace the new one
    // in m_logic.
    const QSignalBlocker b1(m_auto), b2(m_customSize), b3(m_transparent), b4(m_customBackground);
    m_zone->setCurrentIndex(m_logic.zoneEntry);
    m_summer->setChecked(m_logic.summer);
    m_showTime->setChecked(m_logic.showTime);
    m_showResolution->setChecked(m_logic.showResolution);
    m_position->setCurrentIndex(m_logic.position);
    m_size->setCurrentIndex(m_logic.sizeEntry);
    (m_logic.autoSize ? m_auto : m_customSize)->setChecked(true);
    (m_logic.transparent ? m_transparent : m_customBackground)->setChecked(true);
    // Derived from the radio choices just shown, so these must be refreshed whenever those change.
    m_size->setEnabled(m_logic.SizeListEnabled());
    m_backgroundChange->setEnabled(m_logic.BackgroundChangeEnabled());
    OsdPaintSwatch(m_textSwatch, m_logic.textColour);
    OsdPaintSwatch(m_backgroundSwatch, m_logic.backgroundColour);
}

// Reading first keeps the user's edits in whatever fields the logic's reset leaves alone.
void COsdSettingDlg::Default() {
    Read();
    m_logic.Default();
    Show();
}

// Null while no colour dialog exists, including after a closed one has deleted itself.
QColorDialog* COsdSettingDlg::ColourDialog() const {
    return m_colour;
}

// Opens the colour dialog without waiting for it. `target` is kept until a colour is chosen, so it
// must point to something that lives as long as this window, as the members of m_logic do. Cancel
// leaves it unchanged.
void COsdSettingDlg::PickColour(uint32_t* target) {
    Read();
    const uint32_t start = OsdSettingDlgLogic::kColourDialogStart;
    m_colour = new QColorDialog(QColor((start >> 16) & 0xFF, (start >> 8) & 0xFF, start & 0xFF), this);
    m_colour->setAttribute(Qt::WA_DeleteOnClose);
    // Packs the choice back into 0xRRGGBB: red 18, green 52, blue 86 become 0x123456. Alpha is
    // dropped.
    connect(m_colour, &QColorDialog::colorSelected, this, [this, target](const QColor& c) {
        *target = (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) |
                  static_cast<uint32_t>(c.blue());
        Show();
    });
    m_colour->open();
}

void COsdSettingDlg::ChangeTextColour() {
    PickColour(&m_logic.textColour);
}

void COsdSettingDlg::ChangeBackgroundColour() {
    PickColour(&m_logic.backgroundColour);
}

// The player's values are written before SettingsStored is emitted, so a slot connected to it
// already finds the new settings. Accepting comes last.
void COsdSettingDlg::Store() {
    Read();
    const OsdSettingDlgLogic::Stored s = m_logic.Ok();
    m_app.osd = s.osd;
    m_app.State().timeZone = s.timeZone;
    m_app.State().summerTime = s.summerTime;
    emit SettingsStored();
    accept();
}
