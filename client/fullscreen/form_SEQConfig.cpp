/*
 * Mirrors the sequence set-up state held by SeqConfigLogic in hand-placed Qt widgets and sends the
 * operator's clicks back to it. A widget signal or a click on a menu label goes through Run(),
 * which calls one logic handler and then Show(), and Show() copies the whole state back into the
 * controls. The flag m_showing is up during that copy, so signals raised by the copying itself do
 * not count as input. The constructor builds the widgets first; InitSEQConfig() then sets texts
 * and background, loads the stored sequences and places the dialog. Open() does all this for a
 * caller and reports the close through a callback.
 */
#include "client/fullscreen/form_SEQConfig.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WidgetLook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace fullscreen;

namespace {

constexpr const char* kSeqFormName = "form_SEQConfig";
constexpr const char* kSeqSkinFile = "640x480_BG.gif";
// Layout rules from the logic come in twips; dividing by this gives Qt pixels, and the integer
// division drops the fraction.
constexpr int kSeqTwips = Module_PublicFunction::kTwipsPerPixel;
const QColor kSeqPanel(0xE8, 0xE8, 0xE8);

// Texts of the menu items and the page titles.
constexpr std::array<int32_t, 5> kSeqMenuTexts{79, 80, 81, 59, 319};
// The position is the display-mode option number, so the order has to stay that of kSeqSplits:
// entry 4 reads 13 Videos and stands for split 13.
constexpr std::array<const char*, 8> kSeqModeCaptions{"1 Video",   "4 Videos",  "6 Videos",  "9 Videos",
                                                      "13 Videos", "16 Videos", "36 Videos", "64 Videos"};
// Where the menu items are, in the menu panel (pixels).
constexpr int kSeqMenuTop = 64;
// Both the menu items and the indicator's travel are computed from this step, so they stay aligned
// when it changes.
constexpr int kSeqMenuStep = 44;

// Keeps a text number on the control as a property, for example "Caption:142" for the menu title.
// ChangeLanguage() runs after the controls are built, so a control created later would miss that
// pass.
void SeqTag(QObject* control, const char* kind, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty, QString("%1:%2").arg(kind).arg(text));
}

void SeqPoints(QWidget* control, double points) {
    control->setFont(WidgetLook::DesignFont("Verdana", points));
}

// The parent may be null, as it is for the pages; the caller then has to hand the panel to an
// owner.
QWidget* SeqPanel(QWidget* parent, const QRect& place) {
    auto* panel = new QWidget(parent);
    panel->setGeometry(place);
    WidgetLook::Paint(panel, kSeqPanel);
    return panel;
}

// A move button's arrow: towards the selected list (right) or back.
QIcon SeqArrow(bool right) {
    QIcon icon;
    // Both modes get their own picture, so a disabled move button shows this grey arrow and not
    // one that Qt derives from the blue.
    for (const auto& [mode, colour] : {std::pair{QIcon::Normal, QColor(0x2E, 0x5C, 0x8A)},
                                       std::pair{QIcon::Disabled, QColor(0xA8, 0xA8, 0xA8)}}) {
        QPixmap picture(20, 20);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        if (right) {
            // The two arrows are mirror images in the 20 pixel square: x becomes 20 - x, so the
            // tip at 16 here is at 4 in the other branch.
            path.moveTo(5, 3);
            path.lineTo(16, 10);
            path.lineTo(5, 17);
        } else {
            path.moveTo(15, 3);
            path.lineTo(4, 10);
            path.lineTo(15, 17);
        }
        path.closeSubpath();
        painter.fillPath(path, colour);
        // Painting has to end before the icon takes the pixmap, because the painter would
        // otherwise still be active on it until the end of the loop body.
        painter.end();
        icon.addPixmap(picture, mode);
    }
    return icon;
}

// A menu item's icon: a small rounded square of the item's colour.
QPixmap SeqMenuIcon(int item) {
    // Entries 0 to 4 belong to the menu items and 5 and 6 to the two grey decorations. The index
    // is not checked, so another icon needs another colour here.
    static const std::array<QColor, 7> colours{QColor(0x3A, 0x7B, 0xC8), QColor(0x3A, 0x9E, 0x6A),
                                               QColor(0xC8, 0x8A, 0x2E), QColor(0x5A, 0x5A, 0xB0),
                                               QColor(0xB0, 0x3A, 0x3A), QColor(0x88, 0x88, 0x88),
                                               QColor(0x88, 0x88, 0x88)};
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colours[size_t(item)]);
    painter.setPen(colours[size_t(item)].darker(130));
    painter.drawRoundedRect(QRectF(2, 2, 20, 20), 4, 4);
    return picture;
}

// A triangle pointing left, with its base on the right edge of the picture. BuildMenu() puts it at
// x 198 with width 12, so the base ends at 210, the menu panel's right edge, where the pages
// begin.
QPixmap SeqIndicator() {
    QPixmap picture(12, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(12, 2);
    path.lineTo(1, 12);
    path.lineTo(12, 22);
    path.closeSubpath();
    painter.fillPath(path, QColor(0xFF, 0x80, 0x00));
    return picture;
}

// The dialog's own background when its picture file is missing: the steel
// shade of the program's skins.
QPixmap SeqBuiltInBackground() {
    QPixmap picture(kSeqDialogWidth, kSeqDialogHeight);
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, 0, kSeqDialogHeight);
    shade.setColorAt(0, QColor(54, 70, 88));
    shade.setColorAt(1, QColor(28, 36, 46));
    painter.fillRect(picture.rect(), shade);
    painter.setPen(QColor(104, 124, 146));
    // A one pixel outline is drawn one pixel beyond the rectangle's width and height, so without
    // the shrink the right and bottom lines would fall outside the picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

// Builds a list whose row numbers equal the entry numbers in the logic's list. Sorting stays off
// for that reason: the selection is passed by row, and a reordered view would select the wrong
// entries.
QTreeWidget* SeqListWidget(QWidget* parent, const QRect& place, const char* name) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setGeometry(place);
    list->setRootIsDecorated(false);
    // In this mode a plain click toggles one row and leaves the others, so several entries can be
    // chosen without a modifier key.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setSortingEnabled(false);
    list->setAllColumnsShowFocus(true);
    list->header()->setSectionsMovable(false);
    // A stretched last section would ignore the column widths that InitListColumns() and the logic
    // set.
    list->header()->setStretchLastSection(false);
    return list;
}

}  // namespace

// The dialog deletes itself when it closes, so the returned pointer is good only until then. The
// sequences are loaded before the dialog is shown, and `finished` may be empty.
form_SEQConfig* form_SEQConfig::Open(QWidget* owner, int16_t FullscreenIndex, int16_t StartPage,
                                     std::function<void()> finished) {
    auto* dialog = new form_SEQConfig(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // QDialog emits this signal for Exit, which calls done(0), and also when Escape rejects the
    // dialog, so the caller is told in both cases.
    QObject::connect(dialog, &QDialog::finished, dialog, [finished = std::move(finished)](int) {
        if (finished) finished();
    });
    dialog->InitSEQConfig(g_LoginUser, FullscreenIndex, StartPage);
    // Modal to the whole program, as a question box is, yet shown without
    // a loop of its own: the caller goes on at once and continues in
    // `finished`.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    return dialog;
}

// The three lambdas fill SeqConfigLogic::Seams by position: column widths, failed save, close.
// Their order must follow the struct. They capture this and look up the widgets when called, since
// the logic is constructed before any widget exists.
form_SEQConfig::form_SEQConfig(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_logic({[this](int nvr, int ch) {
                   QTreeWidget* list = m_lists[kSelectList];
                   if (!list) return;
                   // Columns 1 and 2 are the visible ones; column 0 is the hidden empty one.
                   list->setColumnWidth(1, nvr / kSeqTwips);
                   list->setColumnWidth(2, ch / kSeqTwips);
               },
               [this] {
                   // The empty callback ignores the answer: the message only informs, and the
                   // set-up dialog stays open behind it.
                   UiMessageBox::Open(this, Module_PublicFunction::GetLangText(722),
                                      Module_PublicFunction::GetLangText(570), MsgBoxStyle{}, [](auto) {});
               },
               [this] { done(0); }}) {
    setObjectName(QString::fromLatin1(kSeqFormName));
    setFixedSize(kSeqDialogWidth, kSeqDialogHeight);
    setFont(WidgetLook::DesignFont("Verdana", 9.75));
    BuildMenu();
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("frame_SEQConfig"));
    m_pages->setGeometry(226, 16, 397, 449);
    // The pages are added in page order, so the stack's index is the logic's page number; Show()
    // relies on that.
    for (int p = 0; p < kSeqPages; ++p) m_pages->addWidget(BuildPage(p));
    // Needs the list built by page 0, so it comes after the loop. At 15 twips a pixel the 161
    // pixel list gives 2415, the logic's own starting value.
    m_logic.SetSelectListTwips(m_lists[kSelectList]->width() * kSeqTwips);
    for (int i = 0; i < kSeqLists; ++i) {
        QTreeWidget* list = m_lists[size_t(i)];
        // The signal does not say which row changed, so the selection of all rows is copied into
        // the logic, followed by one ListItemClick() for the list.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, i, list] {
            // ShowList() raises this same signal when it selects rows or clears the list; reading
            // back then would overwrite the logic with a half-filled view.
            if (m_showing) return;
            Run([&] {
                for (int row = 0; row < list->topLevelItemCount(); ++row)
                    m_logic.SetSelected(i, row, list->topLevelItem(row)->isSelected());
                m_logic.ListItemClick(i);
            });
        });
        // Button i belongs to list i, so the index of the list is also the argument of the click
        // handler.
        QToolButton* button = m_cmdCHSelect[size_t(i)];
        connect(button, &QToolButton::clicked, this,
                [this, i] { Run([&] { m_logic.cmdCHSelect_Click(int16_t(i)); }); });
    }
}

form_SEQConfig::~form_SEQConfig() = default;

void form_SEQConfig::BuildMenu() {
    QWidget* menu = SeqPanel(this, QRect(16, 16, 210, 449));
    menu->setObjectName(QStringLiteral("frame_Menu"));
    m_lbMenuTitle = new QLabel(menu);
    m_lbMenuTitle->setObjectName(QStringLiteral("lbMenuTitle"));
    m_lbMenuTitle->setGeometry(12, 12, 186, 28);
    m_lbMenuTitle->setAlignment(Qt::AlignCenter);
    SeqPoints(m_lbMenuTitle, 12.75);
    SeqTag(m_lbMenuTitle, "Caption", 142);
    for (int i = 0; i < 5; ++i) {
        const int top = kSeqMenuTop + i * kSeqMenuStep;
        auto* icon = new QLabel(menu);
        icon->setObjectName(QString("imgMenu_%1").arg(i));
        icon->setGeometry(14, top + 2, 24, 24);
        icon->setPixmap(SeqMenuIcon(i));
        // A label has no click signal, so the dialog watches its events and eventFilter() turns a
        // mouse release into a menu click.
        icon->installEventFilter(this);
        m_imgMenu[size_t(i)] = icon;
        auto* item = new QLabel(menu);
        item->setObjectName(QString("lbMenu_%1").arg(i));
        item->setGeometry(44, top, 150, 28);
        SeqPoints(item, 11.25);
        SeqTag(item, "Caption", kSeqMenuTexts[size_t(i)]);
        item->setCursor(Qt::PointingHandCursor);
        item->installEventFilter(this);
        m_lbMenu[size_t(i)] = item;
    }
    // Decoration at the foot of the menu; a click on it does nothing.
    for (int i = 5; i < 7; ++i) {
        auto* icon = new QLabel(menu);
        icon->setObjectName(QString("imgMenu_%1").arg(i));
        icon->setGeometry(14 + (i - 5) * 30, 410, 24, 24);
        icon->setPixmap(SeqMenuIcon(i));
        icon->installEventFilter(this);
        m_imgMenu[size_t(i)] = icon;
    }
    m_imgIndicator = new QLabel(menu);
    m_imgIndicator->setObjectName(QStringLiteral("imgIndicator"));
    m_imgIndicator->setPixmap(SeqIndicator());
    // This is the place for page 0; Show() later changes only the y position.
    m_imgIndicator->setGeometry(198, kSeqMenuTop + 2, 12, 24);
}

// Builds page p without a parent; the constructor adds it to the stacked widget, which takes
// ownership and sets its size. The controls shared by all three pages are made here, and the rest
// by BuildChannelPage() or BuildListPage().
QWidget* form_SEQConfig::BuildPage(int p) {
    QWidget* page = SeqPanel(nullptr, QRect(0, 0, 397, 449));
    page->setObjectName(QString("frame_SEQConfig_%1").arg(p));
    auto* title = new QLabel(page);
    title->setObjectName(QString("Label1_%1").arg(p));
    title->setGeometry(10, 8, 377, 26);
    SeqPoints(title, 12.75);
    // The title uses the same text number as the page's menu item, but the change mark is added to
    // the menu item alone.
    SeqTag(title, "Caption", kSeqMenuTexts[size_t(p)]);

    auto* dwell = new QComboBox(page);
    dwell->setObjectName(QString("cmbSEQDuration_%1").arg(p));
    dwell->setGeometry(10, 40, 90, 26);
    // Items go in the order of kSeqDurations, because the logic is given and returns the entry
    // number, not the seconds: entry 2 is 60.
    for (int16_t seconds : kSeqDurations) dwell->addItem(QString::number(seconds));
    SeqPoints(dwell, 11.25);
    SeqTag(dwell, "ToolTip", 83);
    // This signal comes from the operator's choice and not from setCurrentIndex(), so Show() can
    // set the combo without causing a click.
    connect(dwell, &QComboBox::activated, this,
            [this, p](int entry) { Run([&] { m_logic.cmbSEQDuration_Click(int16_t(p), entry); }); });
    m_cmbSEQDuration[size_t(p)] = dwell;
    for (int k = 0; k < 2; ++k) {
        const bool up = k == 0;
        auto* button = new QToolButton(page);
        button->setObjectName(QString("UpDownSEQDuration_%1_%2").arg(p).arg(up ? "Up" : "Down"));
        button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        // Two buttons of 13 pixels, at y 40 and 53, together match the 26 pixel height of the
        // combo beside them.
        button->setGeometry(102, 40 + k * 13, 18, 13);
        connect(button, &QToolButton::clicked, this, [this, p, up] {
            Run([&] {
                if (up)
                    m_logic.UpDownSEQDuration_UpClick(int16_t(p));
                else
                    m_logic.UpDownSEQDuration_DownClick(int16_t(p));
            });
        });
        m_upDown[size_t(p)][size_t(k)] = button;
    }
    auto* allBox = new QCheckBox(page);
    allBox->setObjectName(QString("chkCHAll_%1").arg(p));
    allBox->setGeometry(140, 40, 240, 26);
    SeqTag(allBox, "Caption", 406);
    // Unlike toggled, clicked is not emitted by setChecked(), so the refresh in Show() does not
    // reach the handler.
    connect(allBox, &QCheckBox::clicked, this,
            [this, p](bool ticked) { Run([&] { m_logic.chkCHAll_Click(int16_t(p), ticked); }); });
    m_chkCHAll[size_t(p)] = allBox;

    if (p == 0)
        BuildChannelPage(page);
    else
        BuildListPage(page, p);
    return page;
}

void form_SEQConfig::BuildChannelPage(QWidget* page) {
    m_frameDisplayMode = new QGroupBox(page);
    m_frameDisplayMode->setObjectName(QStringLiteral("frameDisplayMode"));
    m_frameDisplayMode->setGeometry(10, 72, 377, 86);
    SeqTag(m_frameDisplayMode, "Caption", 52);
    for (int i = 0; i < 8; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(kSeqModeCaptions[size_t(i)]), m_frameDisplayMode);
        option->setObjectName(QString("optDisplayMode_%1").arg(i));
        // Four options to a row: option 5 is column 1 of row 1, at x 10 + 91 = 101 and y 24 + 28 =
        // 52. The common parent also makes the radio buttons exclude one another.
        option->setGeometry(10 + (i % 4) * 91, 24 + (i / 4) * 28, 90, 24);
        connect(option, &QRadioButton::clicked, this,
                [this, i] { Run([&] { m_logic.optDisplayMode_Click(int16_t(i)); }); });
        m_optDisplayMode[size_t(i)] = option;
    }

    m_frameChannels = new QGroupBox(page);
    m_frameChannels->setObjectName(QStringLiteral("frameChannels"));
    m_frameChannels->setGeometry(10, 164, 377, 276);
    SeqTag(m_frameChannels, "Caption", 717);
    auto* nvrLabel = new QLabel(m_frameChannels);
    nvrLabel->setObjectName(QStringLiteral("lbCHSelect_0"));
    nvrLabel->setGeometry(10, 24, 44, 24);
    SeqTag(nvrLabel, "Caption", 201);
    m_cmbNVRList = new QComboBox(m_frameChannels);
    m_cmbNVRList->setObjectName(QStringLiteral("cmbNVRList"));
    m_cmbNVRList->setGeometry(56, 24, 118, 24);
    connect(m_cmbNVRList, &QComboBox::activated, this,
            [this](int item) { Run([&] { m_logic.cmbNVRList_Click(item); }); });
    auto* chLabel = new QLabel(m_frameChannels);
    chLabel->setObjectName(QStringLiteral("lbCHSelect_1"));
    chLabel->setGeometry(10, 52, 44, 20);
    SeqTag(chLabel, "Caption", 202);
    auto* hidden = new QLabel(m_frameChannels);
    hidden->setObjectName(QStringLiteral("lbCHSelect_2"));
    hidden->hide();
    SeqTag(hidden, "Caption", 561);
    m_lists[kCHList] = SeqListWidget(m_frameChannels, QRect(10, 74, 140, 192), "lstCHList");
    m_lists[kSelectList] = SeqListWidget(m_frameChannels, QRect(206, 24, 161, 242), "lstSelectList");
    SeqTag(m_lists[kSelectList], "ToolTip", 561);
    for (int k = 0; k < 2; ++k) {
        auto* button = new QToolButton(m_frameChannels);
        button->setObjectName(QString("cmdCHSelect_%1").arg(k));
        button->setGeometry(160, 120 + k * 40, 38, 30);
        button->setIcon(SeqArrow(k == 0));
        // Buttons 0 and 1 match kCHList and kSelectList, so the right arrow sits with the
        // available channels and the left arrow with the selected ones.
        m_cmdCHSelect[size_t(k)] = button;
    }
}

// Serves pages 1 and 2 only, since p - 1 indexes the frames and the names. The two lists of a page
// are neighbours in SeqList, the available one first: page 1 fills lists and buttons 2 and 3, page
// 2 fills 4 and 5.
void form_SEQConfig::BuildListPage(QWidget* page, int p) {
    const int frameIndex = p - 1;
    auto* frame = new QGroupBox(page);
    frame->setObjectName(QString("frameNVRList_%1").arg(frameIndex));
    frame->setGeometry(10, 72, 377, 368);
    SeqTag(frame, "Caption", p == 1 ? 82 : 753);
    m_frameNVRList[size_t(frameIndex)] = frame;
    const int first = p == 1 ? kNVRAvailable : kPatternAvailable;
    const char* names[2][2] = {{"lstNVRSelectList_0", "lstNVRSelectList_1"},
                               {"lstPatternList_0", "lstPatternList_1"}};
    m_lists[size_t(first)] = SeqListWidget(frame, QRect(10, 26, 156, 330), names[frameIndex][0]);
    m_lists[size_t(first + 1)] = SeqListWidget(frame, QRect(212, 26, 155, 330), names[frameIndex][1]);
    for (int k = 0; k < 2; ++k) {
        auto* button = new QToolButton(frame);
        button->setObjectName(QString("cmdCHSelect_%1").arg(first + k));
        button->setGeometry(170, 150 + k * 40, 38, 30);
        button->setIcon(SeqArrow(k == 0));
        m_cmdCHSelect[size_t(first + k)] = button;
    }
}

void form_SEQConfig::Form_Load() {
    ChangeLanguage();
    LoadBackground();
}

// Texts and background come first, then the logic loads its rows. The place is asked for after
// that, because it depends on the window number the logic has just been given.
void form_SEQConfig::InitSEQConfig(const std::string& UserName, int16_t FullscreenIndex, int16_t StartPage) {
    Form_Load();
    m_logic.InitSEQConfig(UserName, FullscreenIndex, StartPage);
    // Centred on the window's monitor.
    const auto [left, top] = m_logic.DialogPlace();
    // The centre decides the screen, since a corner could lie on a neighbouring one. With the
    // dialog at 640, 300 it is 640 + 320 = 960 and 300 + 240 = 540.
    const QPoint centre(left + kSeqDialogWidth / 2, top + kSeqDialogHeight / 2);
    QScreen* screen = QGuiApplication::screenAt(centre);
    // screenAt() gives null when the point is on no screen; the primary screen then stands in.
    setScreen(screen ? screen : QGuiApplication::primaryScreen());
    move(left, top);
    // Refreshes the controls from the loaded state; it does not make the window visible, which is
    // the lower-case show() in Open().
    Show();
}

void form_SEQConfig::LoadBackground() {
    const std::string file = AppGlobals::SkinPicture(kSeqSkinFile);
    // load() fails for an unreadable picture as well as for a missing one. Either way the failure
    // is logged and the drawn background is used, so the dialog still opens.
    m_builtInBackground = !m_background.load(QString::fromStdString(file));
    if (m_builtInBackground) {
        Module_Log::LogError("form_SEQConfig - Form_Load", "no window picture " + file);
        m_background = SeqBuiltInBackground();
    }
}

// The tagged texts are set first. The list headers carry no tags and are rebuilt separately, and
// Show() comes last to write the menu captions again with their change marks.
void form_SEQConfig::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
    InitListColumns();
    Show();
}

// Sets headers and widths for all six lists. The selected channels' widths come from the logic,
// which may have narrowed them for a scroll bar; the others are computed from the list's own
// width.
void form_SEQConfig::InitListColumns() {
    auto text = [](int32_t n) { return QString::fromStdString(Module_PublicFunction::GetLangText(n)); };
    struct Columns {
        int list;
        QStringList headers;
        std::vector<int> twips;  // visible columns; W is the list's width
    };
    auto widthOf = [this](int list) { return m_lists[size_t(list)]->width() * kSeqTwips; };
    const auto [nvr, ch] = m_logic.SelectColumnTwips();
    // Except for the selected channels, the columns leave 30 twips of the list free. At 15 twips a
    // pixel, the 156 pixel recorder list has 2340: 700 for the number and 1610 for the name, which
    // become 46 and 107 pixels.
    const std::vector<Columns> all{
        {kCHList, {text(55)}, {widthOf(kCHList) - 30}},
        {kSelectList, {QStringLiteral("NVR"), text(55)}, {nvr, ch}},
        {kNVRAvailable, {QStringLiteral("NVR"), text(362)}, {700, widthOf(kNVRAvailable) - 730}},
        {kNVRSelected, {QStringLiteral("NVR"), text(362)}, {700, widthOf(kNVRSelected) - 730}},
        {kPatternAvailable, {text(578), text(362)}, {600, widthOf(kPatternAvailable) - 630}},
        {kPatternSelected, {text(578), text(362)}, {600, widthOf(kPatternSelected) - 630}},
    };
    for (const Columns& c : all) {
        QTreeWidget* list = m_lists[size_t(c.list)];
        // One column more than there are headers, for the hidden column 0; hence the k + 1 in the
        // loop below.
        list->setColumnCount(int(c.headers.size()) + 1);
        QStringList headers{QString()};
        headers += c.headers;
        list->setHeaderLabels(headers);
        // The first column holds nothing: the entries' cells start after it.
        list->setColumnHidden(0, true);
        for (int k = 0; k < int(c.twips.size()); ++k) {
            list->headerItem()->setTextAlignment(k + 1, Qt::AlignCenter);
            list->setColumnWidth(k + 1, c.twips[size_t(k)] / kSeqTwips);
        }
    }
}

void form_SEQConfig::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Drawing into rect() scales the picture to the dialog, whatever size the skin file has.
    painter.drawPixmap(rect(), m_background);
    QDialog::paintEvent(event);
}

// Handles left-button releases on the menu labels and icons, comparing the watched object with the
// stored pointers. The type test has to come before the cast to QMouseEvent. A handled release is
// consumed by returning true; other events go on to QDialog.
bool form_SEQConfig::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < int(m_lbMenu.size()); ++i)
            if (watched == m_lbMenu[size_t(i)]) {
                Run([&] { m_logic.lbMenu_Click(int16_t(i)); });
                return true;
            }
        for (int i = 0; i < int(m_imgMenu.size()); ++i)
            if (watched == m_imgMenu[size_t(i)]) {
                Run([&] { m_logic.imgMenu_Click(int16_t(i)); });
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

// The common way from a control to the logic. While Show() is writing the controls the handler is
// dropped, not postponed. Handlers change state only, so a new control needs its part in Show() to
// become visible.
void form_SEQConfig::Run(const std::function<void()>& handler) {
    if (m_showing) return;
    handler();
    // This runs after Exit too. Deletion on close is deferred to the event loop, so the widgets
    // still exist here.
    Show();
}

// Brings list i in line with the logic. Rows are rebuilt only when their texts differ, so a mere
// change of selection keeps the items and the scroll position.
void form_SEQConfig::ShowList(int i) {
    QTreeWidget* list = m_lists[size_t(i)];
    const auto& entries = m_logic.lists[size_t(i)];
    auto cells = [i](const SeqEntry& e) {
        if (i == kCHList) return QStringList{QString(), QString("CH #%1").arg(e.number)};
        if (i == kSelectList)
            return QStringList{QString(), QString::number(e.number), QString::number(e.channel)};
        return QStringList{QString(), QString::number(e.number), QString::fromStdString(e.name)};
    };
    // The count is compared first, so the loop below never asks for a row the widget does not
    // have.
    bool same = list->topLevelItemCount() == int(entries.size());
    for (int row = 0; same && row < int(entries.size()); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        const QStringList want = cells(entries[size_t(row)]);
        // Starts at 1 because cell 0 is the hidden empty one.
        for (int k = 1; same && k < want.size(); ++k) same = item->text(k) == want[k];
    }
    if (!same) {
        list->clear();
        for (const SeqEntry& e : entries) {
            auto* item = new QTreeWidgetItem(cells(e));
            for (int k = 1; k < item->columnCount(); ++k) item->setTextAlignment(k, Qt::AlignCenter);
            list->addTopLevelItem(item);
        }
    }
    // Selection belongs to the view, so it can be set only once the items are in the list. It is
    // written for all rows, as the comparison above looks at texts alone.
    for (int row = 0; row < int(entries.size()); ++row)
        list->topLevelItem(row)->setSelected(entries[size_t(row)].selected);
}

// Copies the logic's state into the controls and can be called at any time; before the pages exist
// it does nothing.
void form_SEQConfig::Show() {
    if (!m_pages) return;
    // Must be lowered again on the way out: left up, it would make Run() drop all further input.
    m_showing = true;
    const SeqConfigLogic& l = m_logic;
    for (int i = 0; i < 5; ++i) {
        QString caption =
            QString::fromStdString(Module_PublicFunction::GetLangText(kSeqMenuTexts[size_t(i)]));
        // There are five menu items but only three marks, so the index is tested before `marked`
        // is read. Save and Exit carry no star.
        if (i < kSeqPages && l.marked[size_t(i)]) caption += QLatin1Char('*');
        m_lbMenu[size_t(i)]->setText(caption);
    }
    m_pages->setCurrentIndex(l.page);
    // Page 2, for example, puts the indicator at y 64 + 2 + 2 * 44 = 154, level with the third
    // item's icon.
    m_imgIndicator->move(m_imgIndicator->x(), kSeqMenuTop + 2 + l.page * kSeqMenuStep);
    for (int p = 0; p < kSeqPages; ++p) {
        m_cmbSEQDuration[size_t(p)]->setCurrentIndex(l.duration[size_t(p)]);
        m_chkCHAll[size_t(p)]->setChecked(l.all[size_t(p)]);
        // The All box of page 0 stays enabled at all times; on the other two pages the logic
        // decides.
        m_chkCHAll[size_t(p)]->setEnabled(p == 0 || l.allEnabled[size_t(p)]);
    }
    for (int i = 0; i < 8; ++i) {
        m_optDisplayMode[size_t(i)]->setEnabled(l.optEnabled[size_t(i)]);
        // Only the chosen option is set. The group clears the previous one, and unchecking the
        // checked button of an exclusive group has no effect.
        if (i == l.optChosen) m_optDisplayMode[size_t(i)]->setChecked(true);
    }
    m_frameChannels->setEnabled(l.frameChannelsEnabled);
    for (int i = 0; i < 2; ++i) m_frameNVRList[size_t(i)]->setEnabled(l.frameListEnabled[size_t(i)]);
    QStringList items;
    for (const std::string& item : l.nvrItems) items += QString::fromStdString(item);
    QStringList shown;
    for (int i = 0; i < m_cmbNVRList->count(); ++i) shown += m_cmbNVRList->itemText(i);
    // The combo is refilled only when its items changed. Refilling moves the current item, so the
    // choice is set afterwards in both cases; -1 shows none.
    if (shown != items) {
        m_cmbNVRList->clear();
        m_cmbNVRList->addItems(items);
    }
    m_cmbNVRList->setCurrentIndex(l.nvrChosen);
    for (int i = 0; i < kSeqLists; ++i) {
        ShowList(i);
        m_cmdCHSelect[size_t(i)]->setEnabled(l.buttonEnabled[size_t(i)]);
    }
    m_showing = false;
}
