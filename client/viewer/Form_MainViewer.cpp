/*
 * Builds the main window's widgets in code and carries out what the model asks of them. The
 * constructor makes the parts and enters those the layout moves in m_skin, from which ApplyLayout
 * places them, first by the design layout and later by the one Skin_Scale works out. Form_Load
 * connects hooks and presenters before it runs the model's own load and starts timers last;
 * Form_Unload lets the model finish first and then disconnects them. Mouse and paint events of
 * many widgets arrive in eventFilter, which tells them apart by object name and "Index" property,
 * so the names given in the Build methods are part of the control flow.
 */
#include "client/viewer/Form_MainViewer.h"

#include "client/grid/FrameVideoMain.h"
#include "client/grid/FullscreenGrid.h"
#include "client/grid/LiveGridStart.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/HostFishEyeRecorder.h"
#include "client/viewer/HostPtzRequests.h"
#include "client/viewer/HostStatusTransport.h"
#include "client/viewer/PatternList.h"
#include "client/viewer/SeqController.h"
#include "client/viewer/ViewerGlobals.h"
#include "client/viewer/ViewerTexts.h"
#include "common/command/Form_COM.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/InputGate.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>

using namespace mainviewer;

namespace {

// The brand this build carries.
constexpr const char* kBrand = kBrandOwn;

// Colours of the window's definition.
const QColor kCaptionInk(64, 64, 64);
const QColor kInfoCaption(255, 128, 0);
const QColor kPageBack(236, 240, 244);
const QColor kStripBack(214, 222, 230);

// Pictures of the picture lists the window uses by number.
constexpr int kPatternPicture0 = 13;
constexpr int kPatternPicture1 = 15;
constexpr int kSelectorAbove = 25;  // Img_Split(0), the split box's page 1 chosen
constexpr int kSelectorBelow = 24;

// Timers of the window's definition.
constexpr int kChkConnectDesignMs = 1000;
constexpr int kVideoStatusMs = 1000;
constexpr int kZelmStatusMs = 10000;
constexpr int kCHStatusMs = 1000;
constexpr int kSeqMs = 999;

// The strip of the side panel: caption lefts by column (twips).
constexpr std::array<int, 3> kStripColumns{10, 1100, 2180};
// The three columns leave a small gap at this width: 10 + 1040 ends at 1050 before the next starts
// at 1100, and 1100 + 1040 ends at 2140 before 2180.
constexpr int kStripCaptionWidth = 1040;

// A pixel is 15 twips, and the result is rounded, not cut: 100 twips become 7 pixels.
int Px(double twips) {
    return int(std::lround(twips / 15.0));
}

// Left and top are rounded apart from width and height, and a size never falls below one pixel, so
// that a very small measure still leaves a visible widget.
void PlaceTw(QWidget* w, double x, double y, double width, double height) {
    w->setGeometry(Px(x), Px(y), std::max(Px(width), 1), std::max(Px(height), 1));
}

// Makes a widget owned by its parent and gives it the identity the rest of the window relies on:
// eventFilter finds it by name, IndexOf by the "Index" property, and the language code by the tag.
// An index below 0 sets no property, which is meant for widgets that are not part of a numbered
// group.
template <class W>
W* Make(QWidget* parent, const char* name, int index = -1, const char* tag = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (index >= 0) w->setProperty("Index", index);
    if (tag) w->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
    return w;
}

// Writes a text number as a tag, so 142 becomes "Caption:142", the same form as the tags written
// out in the Build methods.
QString CaptionTag(int32_t text) {
    return QStringLiteral("Caption:%1").arg(text);
}

// Sets both text roles, because labels draw with WindowText while entry widgets and lists draw
// with Text.
void SetInk(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

// A child widget does not paint its window colour by itself, so without the auto fill the palette
// change would not show.
void Fill(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QColor Colour(livegrid::Rgb c) {
    return {c.r, c.g, c.b};
}

QFont DesignFont(double points, bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A skin file's picture as the file holds it (a GIF's palette and a byte a
// pixel), read outside Qt's pixmap cache, which would keep a pixmap of it
// for the program's life.
QImage SkinPictureFile(const QString& file) {
    // An empty name and a file that does not read both give a null image, and the callers test for
    // that to fall back on the built-in picture.
    return file.isEmpty() ? QImage() : QImageReader(file).read();
}

// A widget without the property reads as 0, so this is only meaningful for widgets made with an
// index.
int16_t IndexOf(const QObject* o) {
    return int16_t(o->property("Index").toInt());
}

}  // namespace

Form_MainViewer::Form_MainViewer(MainViewerModel& model, dravik::DravikControl& dravik,
                                 MainViewerShell& shell, QWidget* parent, StatusTransport* transport)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_model(model),
      m_dravik(dravik),
      m_shell(shell),
      m_menu(model, *this, shell),
      m_ImageList1(MakeImageList1()),
      m_ImageList_PTZ(MakeImageListPTZ()),
      m_ImageList2(MakeImageList2()),
      m_DeviceImgList(MakeDeviceImgList()),
      m_ImageList_Event(MakeImageListEvent()),
      m_layout(DesignLayout()) {
    setObjectName(QString::fromLatin1(MainViewerModel::kFormName));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(DesignFont(8.25));
    Fill(this, QColor(28, 36, 46));
    resize(1024, 768);

    BuildSkin();
    BuildSidePanel();
    BuildPtzPanel();
    BuildEventBox();
    BuildSplitBox();
    BuildInfoPanel();
    BuildStrips();
    // The live grid and its tiles; they connect from the load on.
    m_video = new FrameVideoMain(m_model.Grid(), m_dravik, this);
    // The tile frame has its own row in the layout table, so it must be entered here before
    // ApplyLayout runs. It stays hidden until CreateTileElements shows it at its laid-out size.
    m_skin[size_t(Skin::FrameVideoMain)] = m_video;
    m_video->hide();
    // A tile made after the load gets what the load gave every tile made then.
    m_video->SetTileMadeHook([this](int tile) { DressTile(tile); });
    // The timer belongs to the tile frame, so it can be touched only once m_video exists. It
    // waits, stopped, for the end of Form_Load.
    Timer_ChkConnect().stop();
    Timer_ChkConnect().setInterval(kChkConnectDesignMs);
    // This has to follow all the Build calls and the tile frame, because ApplyLayout places what
    // m_skin holds and uses the side panel, its strip and the device tree directly.
    ApplyLayout(m_layout);

    m_Timer_VideoStatus.setObjectName(QStringLiteral("Timer_VideoStatus"));
    m_Timer_VideoStatus.setInterval(kVideoStatusMs);
    m_Timer_Zelm_Status.setObjectName(QStringLiteral("Timer_Zelm_Status"));
    m_Timer_Zelm_Status.setInterval(kZelmStatusMs);
    m_Timer_CH_Status.setObjectName(QStringLiteral("Timer_CH_Status"));
    m_Timer_CH_Status.setInterval(kCHStatusMs);
    m_timeSEQ.setObjectName(QStringLiteral("timeSEQ"));
    m_timeSEQ.setInterval(kSeqMs);
    m_timeSEQ.setProperty(UiLanguage::kTagProperty, QStringLiteral("0"));
    // The ticks of the connect and sequence timers belong to the tiles and
    // the live sequence, which connect their own work to them.
    if (!transport) {
        // A caller may pass a transport of its own; without one the window makes and owns this
        // one. m_transport is only a plain pointer to whichever is used, so a transport passed in
        // must outlive its use by the window.
        m_ownTransport = std::make_unique<HostStatusTransport>();
        transport = m_ownTransport.get();
    }
    m_transport = transport;
    WireSidePanel();
    WireSeqPanel();
    WirePatternPage();
    WirePtzPanel();
    WirePtzPad();
    m_fishEyeRecorder = std::make_unique<HostFishEyeRecorder>(FormCom::Host::Existing(), this);
    // The grid gets a reference to an object this window owns, and the grid lives in the model,
    // outside the window. The destructor therefore has to take it back before m_fishEyeRecorder is
    // destroyed.
    m_model.Grid().FishEye().SetRecorder(*m_fishEyeRecorder);
}

QTimer& Form_MainViewer::Timer_ChkConnect() {
    return m_video->Timer_ChkConnect();
}

// The body runs while the members still exist, which the order depends on: a window still loaded
// is unloaded first, then the control and the grid let go of what they were given. The command
// sink is cleared only if the model does not share its PTZ commands.
Form_MainViewer::~Form_MainViewer() {
    if (m_model.Loaded()) Form_Unload();
    if (!m_model.SharedPtzCommands()) m_dravik.SetPtzCommandSink(nullptr);
    m_model.Grid().ResetFishEyeRecorder();
}

void Form_MainViewer::LogError(const char* procedure, const std::string& description) const {
    m_model.Log(std::string("Form_MainViewer - ") + procedure, description);
}

// m_skin holds plain widgets; the cast is valid because BuildSkin puts a QLabel into each of these
// places.
QLabel* Form_MainViewer::ImageSkin(int k) const {
    return static_cast<QLabel*>(m_skin[size_t(SkinAt(Skin::ImageSkin0, k))]);
}

// ---------------------------------------------------------------- the window's definition

void Form_MainViewer::BuildSkin() {
    for (int k = 0; k < kSkinPieces; ++k) {
        auto* piece = Make<QLabel>(this, "ImageSkin", k);
        // Without tracking, Qt reports moves only while a button is held, and passing over the
        // skin could not clear the hover pictures.
        piece->setMouseTracking(true);
        piece->installEventFilter(this);
        m_skin[size_t(SkinAt(Skin::ImageSkin0, k))] = piece;
        // The pieces fall into two kinds. A stretched one takes its size from the layout, so its
        // picture can wait until it paints. An own-size piece has to be read now, because its
        // width and height go into m_pictureSizes, from which Skin_Scale works out the layout.
        if (!IsOwnSizePiece(k)) {
            SetSkinPicture(k, {}, {});  // its built-in picture, made when it first paints
            continue;
        }
        const QImage builtIn = BuiltInSkinPicture(k).toImage();
        if (!builtIn.isNull()) {
            SetSkinPicture(k, builtIn, {});
            m_pictureSizes[size_t(k)] = SkinSize{float(builtIn.width()), float(builtIn.height())};
        }
    }
}

// An own-size piece takes the picture at once. A stretched one drops the picture it had, keeps
// only the file name and is marked unread, so that the next PaintSkin reads the new file.
void Form_MainViewer::SetSkinPicture(int k, const QImage& picture, const QString& file) {
    m_skinFiles[size_t(k)] = file;
    // A stretched piece reads its picture again when it first paints: one
    // the video grid covers for good never holds it.
    const bool now = IsOwnSizePiece(k);
    m_skinSources[size_t(k)] = now ? MakeSkinSource(picture) : SkinSource{};
    m_skinRead[size_t(k)] = now;
    ImageSkin(k)->update();
}

void Form_MainViewer::PaintSkin(int k, const QRect& dirty) {
    if (k < 0 || k >= kSkinPieces) return;
    QLabel* piece = ImageSkin(k);
    // The first paint of a stretched piece tries the file and then the built-in picture. The piece
    // is marked read even if both are null, so a missing picture is not looked for again on each
    // repaint.
    if (!m_skinRead[size_t(k)]) {
        QImage picture = SkinPictureFile(m_skinFiles[size_t(k)]);
        if (picture.isNull()) picture = BuiltInSkinPicture(k).toImage();
        m_skinSources[size_t(k)] = MakeSkinSource(std::move(picture));  // null: a blank piece
        m_skinRead[size_t(k)] = true;
    }
    QPainter painter(piece);
    PaintSkinPiece(painter, m_skinSources[size_t(k)], piece->size(), !IsOwnSizePiece(k), dirty,
                   piece->devicePixelRatio());
}

// The page numbers are used all over the window: 0 is the first menu page, 1 the tree, 2 the
// patterns, 3 the status, 4 the sequence and 5 the second menu page. A new page in between would
// shift the fixed numbers used here, in BuildMenuPage and in ShowFirstPages.
void Form_MainViewer::BuildSidePanel() {
    m_TabControl = Make<QStackedWidget>(this, "TabControl");
    m_skin[size_t(Skin::TabControl)] = m_TabControl;
    // The pages lie below the drawn tab strip (ApplyLayout keeps the box's
    // top margin at the strip's height): what sits on a page is placed from
    // the page's top, and the page's face is the page colour.
    std::array<QWidget*, 6> pages{};
    for (int p = 0; p < 6; ++p) {
        pages[size_t(p)] = Make<QWidget>(m_TabControl, "TabControl_Page", p);
        Fill(pages[size_t(p)], kPageBack);
        m_TabControl->addWidget(pages[size_t(p)]);
    }
    // The page backgrounds, then what sits on them.
    for (int k : {0, 1, 2, 3, 4, 9}) {
        // Background 9 lies on page 5. The numbers 5 to 8 between them belong to the event box (5
        // and 6) and the PTZ panel (7 and 8), which use the same series.
        auto* bg = Make<QFrame>(pages[size_t(k == 9 ? 5 : k)], "ShapeBG", k);
        Fill(bg, kPageBack);
        m_skin[size_t(SkinAt(Skin::ShapeBG0, k))] = bg;
    }
    // Entries 0 to 5 go on the first menu page and 6 to 10 on the second, numbered on without a
    // break so that one index serves lbManu, Image1 and imgManuIcon.
    BuildMenuPage(0, 0, 6);
    BuildMenuPage(5, 6, 5);
    for (int k = 0; k < 2; ++k) {
        auto* logo = Make<QLabel>(pages[size_t(k == 0 ? 0 : 5)], "Img_Logo", k);
        logo->setPixmap(BrandLogo());
        m_skin[size_t(SkinAt(Skin::Img_Logo0, k))] = logo;
    }

    // TREE
    m_TreeDeviceList = Make<QTreeWidget>(pages[1], "TreeDeviceList");
    m_TreeDeviceList->setHeaderHidden(true);
    PlaceTw(m_TreeDeviceList, 60, 120, 3180, 6480);  // its height fits the page (ApplyLayout)

    // PATTERN
    m_lbPattern = Make<QLabel>(pages[2], "lbPattern", -1, "Caption:104");
    PlaceTw(m_lbPattern, 120, 120, 1800, 255);
    m_Grid_Pattern = Make<QTableWidget>(pages[2], "Grid_Pattern");
    m_Grid_Pattern->setColumnCount(4);
    m_Grid_Pattern->verticalHeader()->hide();
    PlaceTw(m_Grid_Pattern, 240, 780, 2895, 855);
    m_TxtPatternName = Make<QLineEdit>(pages[2], "TxtPatternName");
    PlaceTw(m_TxtPatternName, 240, 1595, 2895, 375);
    m_TxtPatternName->hide();
    // The save and delete buttons (their pictures are 600 twips square)
    // right-aligned above the list.
    for (int k = 0; k < 2; ++k) {
        m_Img_Pattern[size_t(k)] = Make<QLabel>(pages[2], "Img_Pattern", k);
        PlaceTw(m_Img_Pattern[size_t(k)], 1860 + 660 * k, 90, 600, 600);
    }

    // STATUS
    m_Label1 = Make<QLabel>(pages[3], "Label1");
    m_Label1->setFont(DesignFont(9.75, true));
    PlaceTw(m_Label1, 120, 120, 3000, 255);
    m_Grid_ZelmStatus = Make<QTableWidget>(pages[3], "Grid_ZelmStatus");
    PlaceTw(m_Grid_ZelmStatus, 210, 420, 2895, 2100);
    m_Label2 = Make<QLabel>(pages[3], "Label2");
    PlaceTw(m_Label2, 120, 2640, 3000, 255);
    m_Grid_CHStatus = Make<QTableWidget>(pages[3], "Grid_CHStatus");
    PlaceTw(m_Grid_CHStatus, 210, 2940, 2895, 2100);
    static constexpr std::array<QRgb, 6> kLegend{0x010000, 0x0000FF, 0xFF0000, 0xFFFF00, 0x808080, 0x00FFFF};
    static constexpr std::array<int32_t, 6> kLegendTexts{109, 110, 111, 112, 113, 114};
    for (int k = 0; k < 6; ++k) {
        // The legend runs in two columns, filled row by row: k = 3 lands at x 1740 and y 5160 +
        // 360 = 5520.
        const double x = k % 2 == 0 ? 210 : 1740;
        const double y = 5160 + 360 * (k / 2);
        // The marks and their texts share one numbered group, a mark at 2k and its text at 2k + 1,
        // so entry 3 takes 6 and 7.
        auto* mark = Make<QLabel>(pages[3], "lbStatusDecrip", 2 * k);
        Fill(mark, QColor::fromRgb(kLegend[size_t(k)]));
        PlaceTw(mark, x, y + 30, 180, 180);
        auto* text = Make<QLabel>(pages[3], "lbStatusDecrip", 2 * k + 1);
        text->setProperty(UiLanguage::kTagProperty, CaptionTag(kLegendTexts[size_t(k)]));
        PlaceTw(text, x + 240, y, 1290, 255);
        m_lbStatusDecrip[size_t(2 * k)] = mark;
        m_lbStatusDecrip[size_t(2 * k + 1)] = text;
    }
    m_Grid_CHStatus->hide();
    m_Label2->hide();

    // SEQ
    m_frameSEQ[0] = Make<QGroupBox>(pages[4], "frameSEQ", 0, "Caption:115");
    PlaceTw(m_frameSEQ[0], 60, 120, 3180, 1200);
    // The page sizes (not translated), two columns of three.
    static constexpr std::array<const char*, 6> kViewCaptions{"1 Video",  "4 Videos",  "6 Videos",
                                                              "9 Videos", "13 Videos", "16 Videos"};
    for (int k = 0; k < 6; ++k) {
        m_optSEQViewCH[size_t(k)] = Make<QRadioButton>(m_frameSEQ[0], "optSEQViewCH", k);
        m_optSEQViewCH[size_t(k)]->setText(QString::fromLatin1(kViewCaptions[size_t(k)]));
        m_optSEQViewCH[size_t(k)]->setEnabled(false);
        // These buttons fill column by column, unlike the status legend: k = 4 is column 1, row 1,
        // which gives x 1650 and y 570.
        PlaceTw(m_optSEQViewCH[size_t(k)], 150 + 1500 * (k / 3), 270 + 300 * (k % 3), 1440, 285);
    }
    m_frameSEQ[1] = Make<QGroupBox>(pages[4], "frameSEQ", 1, "Caption:119");
    m_skin[size_t(Skin::frameSEQ1)] = m_frameSEQ[1];
    // The middle mode has no tag because its caption is put together by BuildViewerTexts and set
    // in ChangeLanguage.
    static constexpr std::array<const char*, 3> kSeqTags{"Caption:120", nullptr, "Caption:122"};
    for (int k = 0; k < 3; ++k) {
        m_optSEQMode[size_t(k)] = Make<QRadioButton>(m_frameSEQ[1], "optSEQMode", k, kSeqTags[size_t(k)]);
        PlaceTw(m_optSEQMode[size_t(k)], 150, 270 + 300 * k, 2880, 285);
    }
    m_optSEQMode[0]->setChecked(true);
    m_ListPatternSEQ = Make<QTreeWidget>(m_frameSEQ[1], "ListPatternSEQ");
    m_ListZelmSEQ = Make<QTreeWidget>(m_frameSEQ[1], "ListZelmSEQ");
    // The layout moves both lists, so they are entered in m_skin here and get no place of their
    // own. They share one box, and Skin_Scale calls MirrorSeq after each layout to bring the
    // chosen one back.
    m_skin[size_t(Skin::ListPatternSEQ)] = m_ListPatternSEQ;
    m_skin[size_t(Skin::ListZelmSEQ)] = m_ListZelmSEQ;
    m_txtSEQ = Make<QLineEdit>(pages[4], "txtSEQ");
    m_txtSEQ->setText(QStringLiteral("10"));
    PlaceTw(m_txtSEQ, 120, 5700, 900, 315);
    m_lbSecond = Make<QLabel>(pages[4], "lbSecond", -1, "Caption:116");
    PlaceTw(m_lbSecond, 1080, 5730, 720, 255);
    m_cmdSEQ = Make<QPushButton>(pages[4], "cmdSEQ", -1, "Caption:117");
    PlaceTw(m_cmdSEQ, 1920, 5640, 1260, 420);
    m_cmdSEQ->setEnabled(false);
}

// `first` is the number of the page's first entry, j the row on the page and i = first + j the
// entry's number in the whole menu. On page 5 with first = 6, row 2 is entry 8, and its icon sits
// at 860 + 2 x 720 = 2300 twips.
void Form_MainViewer::BuildMenuPage(int page, int first, int count) {
    QWidget* on = m_TabControl->widget(page);
    const double captionLeft = page == 0 ? 960 : 1005;
    const double captionTop = page == 0 ? 990 : 988;
    // Every entry's background is the same picture: one copy shared.
    const QPixmap background = MenuBackground();
    for (int j = 0; j < count; ++j) {
        const int i = first + j;
        auto* icon = Make<QLabel>(on, "imgManuIcon", i);
        icon->setPixmap(MenuIcon(i));
        PlaceTw(icon, 75, 860 + 720 * j, 585, 555);
        auto* back = Make<QLabel>(on, "Image1", i);
        back->setPixmap(background);
        back->setScaledContents(true);
        PlaceTw(back, 720, 822 + 720 * j, 2490, 630);
        auto* caption = Make<QLabel>(on, "lbManu", i);
        caption->setProperty(UiLanguage::kTagProperty, CaptionTag(kMenuEntries[size_t(i)].text));
        caption->setFont(DesignFont(9.75, true));
        SetInk(caption, kCaptionInk);
        // The captions need tracking for the hover colour and the event filter for hover, press
        // and click; the icon and the background beside them react to nothing.
        caption->setMouseTracking(true);
        caption->installEventFilter(this);
        caption->setCursor(Qt::PointingHandCursor);
        PlaceTw(caption, captionLeft, captionTop + 720 * j, 3180 - captionLeft, 240);
        m_imgManuIcon[size_t(i)] = icon;
        m_Image1[size_t(i)] = back;
        m_lbManu[size_t(i)] = caption;
    }
    const int k = page == 0 ? 0 : 1;
    auto* frame = Make<QLabel>(on, "ImageTargetFrame", k);
    frame->setPixmap(HoverFrame());
    frame->setScaledContents(true);
    // The frame is shown over an entry while the pointer is there, so it has to let mouse events
    // through to what lies below it.
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlaceTw(frame, 720, 822, 2490, 600);
    frame->hide();
    m_ImageTargetFrame[size_t(k)] = frame;
    // The captions sit over their backgrounds and the hover frame.
    for (int j = 0; j < count; ++j) m_lbManu[size_t(first + j)]->raise();
}

void Form_MainViewer::BuildStrips() {
    static constexpr std::array<int32_t, 10> kTabTexts{142, 143, 144, 145, 146, 0, 135, 126, 130, 147};
    for (int s = 0; s < 3; ++s) {
        m_Frame_TabSelect[size_t(s)] = Make<QFrame>(this, "Frame_TabSelect", s);
        Fill(m_Frame_TabSelect[size_t(s)], kStripBack);
        static constexpr std::array<Skin, 3> kStrips{Skin::Frame_TabSelect0, Skin::Frame_TabSelect1,
                                                     Skin::Frame_TabSelect2};
        m_skin[size_t(kStrips[size_t(s)])] = m_Frame_TabSelect[size_t(s)];
    }
    m_Image2 = Make<QLabel>(m_Frame_TabSelect[0], "Image2");
    m_Image4 = Make<QLabel>(m_Frame_TabSelect[1], "Image4");
    auto* image5 = Make<QLabel>(m_Frame_TabSelect[2], "Image5");
    m_skin[size_t(Skin::Image5)] = image5;
    m_Image5 = image5;
    for (QLabel* marker : {m_Image2, m_Image4, image5}) Fill(marker, QColor(255, 128, 0));
    PlaceTw(m_Image2, 10, 330, 1110, 340);
    PlaceTw(m_Image4, 60, 60, 1500, 360);
    for (int i = 0; i < 10; ++i) {
        // The ten captions are spread over three strips: 0 to 4 and 9 on the side panel's, 5 and 6
        // on the PTZ panel's, 7 and 8 on the third. Caption 9 belongs to the sixth side panel page
        // and was numbered after the others, which is why this strip's numbers have a gap.
        const int strip = i <= 4 || i == 9 ? 0 : (i <= 6 ? 1 : 2);
        QFrame* on = m_Frame_TabSelect[size_t(strip)];
        auto* shape = Make<QFrame>(on, "Shape_Menu", i);
        shape->setFrameShape(QFrame::Box);
        SetInk(shape, kCaptionInk);
        if (i != 3) Fill(shape, Qt::white);
        auto* caption = Make<QLabel>(on, "lbTabSelect", i);
        if (kTabTexts[size_t(i)] != 0) {
            caption->setProperty(UiLanguage::kTagProperty, CaptionTag(kTabTexts[size_t(i)]));
        } else {
            caption->setText(QStringLiteral("PTZ"));
        }
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(DesignFont(8.25, true));
        SetInk(caption, kCaptionInk);
        m_Shape_Menu[size_t(i)] = shape;
        m_lbTabSelect[size_t(i)] = caption;
        // Only the second strip gets its places here. ChangeMenuPosition places the captions of
        // the first, and those of the third are entered in m_skin below and placed by the layout.
        if (strip == 1) {
            PlaceTw(shape, 90 + 1650 * (i - 5), 90, 1500, 300);
            PlaceTw(caption, 90 + 1650 * (i - 5), 105, 1500, 285);
        }
    }
    m_skin[size_t(Skin::lbTabSelect7)] = m_lbTabSelect[7];
    m_skin[size_t(Skin::lbTabSelect8)] = m_lbTabSelect[8];
    m_skin[size_t(Skin::Shape_Menu7)] = m_Shape_Menu[7];
    m_skin[size_t(Skin::Shape_Menu8)] = m_Shape_Menu[8];
    for (int k : {0, 8}) {
        auto* line = Make<QFrame>(m_Frame_TabSelect[2], "Line1", k);
        Fill(line, kCaptionInk);
        m_skin[size_t(k == 0 ? Skin::Line1_0 : Skin::Line1_8)] = line;
    }
    // Each shape lies in the same place as its caption, and siblings made later lie on top, so the
    // captions are raised once all of them exist.
    for (int i = 0; i < 10; ++i) m_lbTabSelect[size_t(i)]->raise();
    ChangeMenuPosition(0);
}

// Buttons 0 to 18 go on the first page and 19 to 21 on the second, but they form one numbered
// group, so that their pictures can be set in one loop by Skin_Load and ResetHover.
void Form_MainViewer::BuildPtzPanel() {
    m_TabPTZ = Make<QStackedWidget>(this, "TabPTZ");
    m_skin[size_t(Skin::TabPTZ)] = m_TabPTZ;
    std::array<QWidget*, 2> pages{};
    for (int p = 0; p < 2; ++p) {
        pages[size_t(p)] = Make<QWidget>(m_TabPTZ, "TabPTZ_Page", p);
        m_TabPTZ->addWidget(pages[size_t(p)]);
        pages[size_t(p)]->setMouseTracking(true);
        pages[size_t(p)]->installEventFilter(this);
        auto* bg = Make<QFrame>(pages[size_t(p)], "ShapeBG", 7 + p);
        Fill(bg, kPageBack);
        m_skin[size_t(SkinAt(Skin::ShapeBG7, p))] = bg;
    }
    // The direction pad, then zoom, focus, iris and speed in columns.
    static constexpr std::array<std::array<int, 2>, 19> kPad{{
        {1, 0}, {1, 2}, {0, 1}, {2, 1}, {0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 1},  // 0-8
        {4, 0}, {5, 0}, {6, 0}, {4, 1}, {5, 1}, {6, 1}, {4, 2}, {5, 2}, {4, 3}, {5, 3},
    }};
    static constexpr std::array<const char*, 22> kPtzTags{
        "ToolTip:246", "ToolTip:247", "ToolTip:248", "ToolTip:249", "ToolTip:250", "ToolTip:251",
        "ToolTip:252", "ToolTip:253", "ToolTip:254", "ToolTip:255", "ToolTip:256", "ToolTip:259",
        "ToolTip:257", "ToolTip:258", "ToolTip:260", "ToolTip:261", "ToolTip:262", "ToolTip:266",
        "ToolTip:267", "ToolTip:263", "ToolTip:264", "ToolTip:265"};
    for (int k = 0; k < 22; ++k) {
        QWidget* on = pages[k < 19 ? 0 : 1];
        auto* button = Make<QLabel>(on, "ImgPTZ", k, kPtzTags[size_t(k)]);
        if (k < 19) {
            // kPad gives the column and row in a raster of 450 twips: button 3 at {2, 1} stands at
            // x 150 + 900 = 1050 and y 600 + 450 = 1050. The buttons of the second page stand in
            // one row, so button 20 gets x 1500 + 450 = 1950.
            PlaceTw(button, 150 + 450 * kPad[size_t(k)][0], 600 + 450 * kPad[size_t(k)][1], 390, 390);
        } else {
            PlaceTw(button, 1500 + 450 * (k - 19), 1830, 390, 390);
        }
        m_ImgPTZ[size_t(k)] = button;
    }
    m_ProgressBar_PTZ = Make<QProgressBar>(pages[0], "ProgressBar_PTZ");
    m_ProgressBar_PTZ->setRange(1, 8);
    m_ProgressBar_PTZ->setTextVisible(false);
    PlaceTw(m_ProgressBar_PTZ, 150, 2010, 1290, 180);
    m_Cmb_LensMode = Make<QComboBox>(pages[0], "Cmb_LensMode", -1, "ToolTip:767");
    PlaceTw(m_Cmb_LensMode, 150, 2340, 1650, 315);

    static constexpr std::array<const char*, 5> kPresetTags{nullptr, "Caption:148", "Caption:136",
                                                            "Caption:231", "Caption:156"};
    // The first label has no tag because its text comes from the model through
    // SetPresetRecorderCaption.
    for (int k = 0; k < 5; ++k) {
        m_LbPreset[size_t(k)] = Make<QLabel>(pages[1], "LbPreset", k, kPresetTags[size_t(k)]);
        PlaceTw(m_LbPreset[size_t(k)], 120, 600 + 420 * k, 1260, 255);
    }
    m_CmbPtz_Zelm = Make<QComboBox>(pages[1], "CmbPtz_Zelm");
    PlaceTw(m_CmbPtz_Zelm, 1410, 570, 1800, 315);
    m_CmbPtz_CH = Make<QComboBox>(pages[1], "CmbPtz_CH");
    PlaceTw(m_CmbPtz_CH, 1410, 990, 1800, 315);
    m_cmbPreset = Make<QComboBox>(pages[1], "cmbPreset");
    PlaceTw(m_cmbPreset, 1410, 1410, 1800, 315);
    m_Cmd_Patrol = Make<QPushButton>(pages[1], "Cmd_Patrol", -1, "Caption:117");
    PlaceTw(m_Cmd_Patrol, 1410, 2250, 1200, 360);
}

void Form_MainViewer::BuildEventBox() {
    m_TabInfo = Make<QStackedWidget>(this, "TabInfo");
    m_skin[size_t(Skin::TabInfo)] = m_TabInfo;
    std::array<QWidget*, 2> pages{};
    for (int p = 0; p < 2; ++p) {
        pages[size_t(p)] = Make<QWidget>(m_TabInfo, "TabInfo_Page", p);
        m_TabInfo->addWidget(pages[size_t(p)]);
        auto* bg = Make<QFrame>(pages[size_t(p)], "ShapeBG", 5 + p);
        Fill(bg, kPageBack);
        m_skin[size_t(SkinAt(Skin::ShapeBG5, p))] = bg;
    }
    for (int k = 0; k < 3; ++k) {
        // The live and reset lists share the first page and the system log has the second. Column
        // 0 is kept for pictures, which makes four columns for the event lists and three for the
        // log; the cells of an EventRow beyond column 3 have no column here.
        auto* grid = Make<QTableWidget>(pages[k < 2 ? 0 : 1], "Grid_EventInfo", k);
        grid->verticalHeader()->hide();
        grid->setColumnCount(k < 2 ? 4 : 3);
        m_Grid_EventInfo[size_t(k)] = grid;
        m_skin[size_t(SkinAt(Skin::Grid_EventInfo0, k))] = grid;
    }
}

void Form_MainViewer::BuildSplitBox() {
    m_Tab_Split = Make<QStackedWidget>(this, "Tab_Split");
    m_skin[size_t(Skin::Tab_Split)] = m_Tab_Split;
    std::array<QWidget*, 2> pages{};
    for (int p = 0; p < 2; ++p) {
        pages[size_t(p)] = Make<QWidget>(m_Tab_Split, "Tab_Split_Page", p);
        pages[size_t(p)]->setMouseTracking(true);
        pages[size_t(p)]->installEventFilter(this);
        m_Tab_Split->addWidget(pages[size_t(p)]);
    }
    m_GridFullscreen = Make<QTableWidget>(pages[0], "GridFullscreen", -1, "SET");
    m_GridFullscreen->horizontalHeader()->hide();
    m_GridFullscreen->verticalHeader()->hide();
    m_GridFullscreen->setShowGrid(false);
    // The gaps between the buttons are 5 pixels.
    m_GridFullscreen->horizontalHeader()->setMinimumSectionSize(1);
    m_GridFullscreen->verticalHeader()->setMinimumSectionSize(1);
    m_GridFullscreen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_GridFullscreen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_GridFullscreen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_GridFullscreen->setMouseTracking(true);
    m_GridFullscreen->viewport()->setObjectName(QStringLiteral("GridFullscreen_View"));
    // A table receives its mouse events on its viewport, not on itself, so the filter goes there,
    // and the viewport gets a name of its own for eventFilter to recognise.
    m_GridFullscreen->viewport()->installEventFilter(this);
    m_skin[size_t(Skin::GridFullscreen)] = m_GridFullscreen;
    m_standInFullScreen = std::make_unique<livegrid::StandInFullScreenWindows>();
    m_monitorButtons = std::make_unique<livegrid::FullscreenGrid>(m_model.Grid(), *m_standInFullScreen);
    m_monitorButtons->cellChanged = [this](int row, int col, const livegrid::FullscreenGrid::Cell& cell) {
        // The presenter decides what a cell shows and the table only mirrors it. Items are made
        // when a cell first changes and then reused, and the table takes ownership of them.
        QTableWidgetItem* item = m_GridFullscreen->item(row, col);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setTextAlignment(Qt::AlignCenter);
            m_GridFullscreen->setItem(row, col, item);
        }
        item->setText(QString::fromStdString(cell.text));
        using Ink = livegrid::FullscreenGrid::Cell::Ink;
        // An empty value removes the colour from the item, so that the table's default ink is used
        // again; the same is done with the background when the cell has no picture.
        if (cell.ink == Ink::Default)
            item->setData(Qt::ForegroundRole, QVariant());
        else
            item->setForeground(Colour(cell.ink == Ink::Hover ? livegrid::kMonitorButtonHoverInk
                                                              : livegrid::kMonitorButtonInk));
        if (cell.picture == 0)
            item->setData(Qt::BackgroundRole, QVariant());
        else
            item->setBackground(QBrush(m_ImageList1.Picture(cell.picture)));
    };
    connect(m_GridFullscreen, &QTableWidget::cellClicked, this,
            [this](int row, int col) { m_monitorButtons->GridFullscreen_Click(row, col); });
    // Buttons follow the screens the workstation has now.
    const auto redraw = [this] { DrawMonitorButtons(int(QGuiApplication::screens().size())); };
    // The first drawing uses g_MonitorCount, but a screen plugged in or out later is counted
    // afresh from Qt. Giving `this` as context ends both connections with the window.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, redraw);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, redraw);
    auto* back = Make<QFrame>(pages[1], "Shape_SplitBG");
    Fill(back, kPageBack);
    m_skin[size_t(Skin::Shape_SplitBG)] = back;
    for (int k = 0; k < 9; ++k) {
        auto* button = Make<QLabel>(pages[1], "ImageSplit", k);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        button->setCursor(Qt::PointingHandCursor);
        m_ImageSplit[size_t(k)] = button;
        m_skin[size_t(SkinAt(Skin::ImageSplit0, k))] = button;
    }
    // This small frame stands on the window, not on a page, because its two selectors have to stay
    // reachable whichever page of the split box is shown. They lie one above the other, at 3 and
    // 49 pixels.
    auto* frame = Make<QFrame>(this, "Frame_Split");
    Fill(frame, kStripBack);
    m_skin[size_t(Skin::Frame_Split)] = frame;
    for (int k = 0; k < 2; ++k) {
        m_Img_Split[size_t(k)] = Make<QLabel>(frame, "Img_Split", k);
        m_Img_Split[size_t(k)]->setGeometry(1, 3 + 46 * k, 24, 44);
        m_Img_Split[size_t(k)]->installEventFilter(this);
    }
}

// All of these are children of the window itself and get their places from the layout, so only
// their look is set here. The three captions are translated through their tags; the value labels
// are filled at run time, the second one by SetGroupLabel.
void Form_MainViewer::BuildInfoPanel() {
    static constexpr std::array<const char*, 3> kInfoTags{"Caption:132", "Caption:133", "Caption:134"};
    for (int k = 0; k < 3; ++k) {
        auto* caption = Make<QLabel>(this, "lbInfo", k, kInfoTags[size_t(k)]);
        caption->setFont(DesignFont(8.25, true));
        SetInk(caption, kInfoCaption);
        auto* value = Make<QLabel>(this, "lbInfo_Res", k);
        SetInk(value, Qt::white);
        m_lbInfo[size_t(k)] = caption;
        m_lbInfo_Res[size_t(k)] = value;
        m_skin[size_t(SkinAt(Skin::lbInfo0, k))] = caption;
        m_skin[size_t(SkinAt(Skin::lbInfo_Res0, k))] = value;
    }
    auto* cpu = Make<QProgressBar>(this, "Progress_CPU");
    cpu->setRange(0, 100);
    cpu->setTextVisible(false);
    m_Progress_CPU = cpu;
    m_skin[size_t(Skin::Progress_CPU)] = cpu;
    // The logo over the information panel stays hidden for the window's life.
    auto* logo = Make<QLabel>(this, "imgLOGO");
    logo->setPixmap(BrandLogo());
    logo->hide();
    m_skin[size_t(Skin::imgLOGO)] = logo;
}

// Places what the layout table names, converting each row from its own unit to pixels. A control
// without a widget in m_skin is skipped. The tree and the page margin are worked out last, because
// they depend on the heights just set.
void Form_MainViewer::ApplyLayout(const SkinLayout& layout) {
    for (const SkinRow& row : SkinRows()) {
        QWidget* w = m_skin[size_t(row.control)];
        if (!w) continue;
        const SkinRect& r = layout[row.control];
        const int x = ToPixels(r.x, row.unit);
        const int y = ToPixels(r.y, row.unit);
        int width = ToPixels(r.w, row.unit);
        int height = ToPixels(r.h, row.unit);
        // A line is one pixel thick.
        if (row.control == Skin::Line1_0) height = 1;
        if (row.control == Skin::Line1_8) width = 1;
        w->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    }
    // Kept for CreateTileElements, which reads the tile frame's rectangle from it later.
    m_layout = layout;
    // The side panel's pages start below its tab strip, and the device tree
    // ends at its page's foot, whatever the window's height.
    m_TabControl->setContentsMargins(0, m_Frame_TabSelect[0]->height(), 0, 0);
    const int pageHeight = m_TabControl->height() - m_Frame_TabSelect[0]->height();
    // The tree starts 8 pixels down its page and stops 4 pixels above the foot: a page 500 pixels
    // high gives a tree of 500 - 8 - 4 = 488. The floor of 1 covers a page too low for that.
    m_TreeDeviceList->resize(m_TreeDeviceList->width(), std::max(pageHeight - m_TreeDeviceList->y() - 4, 1));
}

// ---------------------------------------------------------------- the life cycle

void Form_MainViewer::Form_Load() {
    // The order of the load matters. The hooks, the event receiver and the three presenters are
    // connected before the model's Form_Load, so that whatever it reports while loading already
    // reaches this window. The timers start only when the model has loaded; the video status timer
    // is not among them, as EnableVideoStatusTimer starts it.
    m_model.Grid().GetHooks().showInfo = [this](const std::string& text, const std::string& caption) {
        ShowMessage(text, caption);
    };
    WireTiles();
    m_receiver = std::make_unique<ScopedEventReceiver>(MainViewerModel::kFormName, this);
    m_model.Status().Attach(this, m_transport);
    m_model.Lists().Attach(this);
    m_model.Tabs().Attach(this);
    m_model.Form_Load(*this, m_shell);
    Timer_ChkConnect().start();
    m_Timer_Ptz.start();
    m_Timer_Zelm_Status.start();
    m_Timer_CH_Status.start();
}

// Does nothing if the model is not loaded, so the destructor and an earlier unload do not get in
// each other's way. The model unloads while the window is still attached; only then are the
// presenters detached, the timers stopped and the hooks cleared.
void Form_MainViewer::Form_Unload() {
    if (!m_model.Loaded()) return;
    m_model.Form_Unload(*this, m_shell);
    m_receiver.reset();
    m_model.Status().Detach();
    m_model.Lists().Detach();
    m_model.Tabs().Detach();
    for (QTimer* t : {&Timer_ChkConnect(), &m_Timer_VideoStatus, &m_Timer_Zelm_Status, &m_Timer_CH_Status,
                      &m_timeSEQ, &m_Timer_Ptz})
        t->stop();
    UnwireTiles();
    // The blink timers exist only after CreateTileElements, so a window whose load did not get
    // that far has null pointers here.
    for (QTimer* t : m_Timer_Tri)
        if (t) t->stop();
    // Information boxes of the grid have no window to belong to until the
    // next load.
    m_model.Grid().GetHooks().showInfo = [](const std::string& text, const std::string& caption) {
        Module_PublicFunction::MsgBox(nullptr, text, caption, g_MsgBoxInfoStyle);
    };
}

void Form_MainViewer::WireTiles() {
    // These hooks capture this window but are stored in the model, which lives outside it. Each
    // one set here therefore has to be cleared in UnwireTiles, or a tile could call into a window
    // that is gone.
    livegrid::LiveTiles::Hooks& h = m_model.Tiles().GetHooks();
    h.timerManualRec = [this](bool run) { m_shell.TimerManualRec(run); };
    h.showPtzPage = [this] { ShowPtzPage(); };
    h.setLensModes = [this](const std::vector<std::string>& items) { SetLensModes(items); };
    h.SetJoystick = [this](int32_t channel) { m_ptz->SetJoystick(channel); };
    WireTilesMouse(true);
    // The snapshot viewer belongs to the service window: the program's
    // windows (ClientWindows) hook it to the tiles for as long as they live.
    // The fisheye modes are the grid's own (LiveGrid::FishEye), hooked for
    // as long as the grid lives.
    // The device tree's drags are Qt drags, which end with their drop.
    h.endTreeDrag = [] {};
    h.closePtz = [this] { ClosePTZ(); };
}

void Form_MainViewer::UnwireTiles() {
    livegrid::LiveTiles::Hooks& h = m_model.Tiles().GetHooks();
    h.timerManualRec = nullptr;
    h.showPtzPage = nullptr;
    h.setLensModes = nullptr;
    h.SetJoystick = nullptr;
    h.endTreeDrag = nullptr;
    h.closePtz = nullptr;
    WireTilesMouse(false);
}

void Form_MainViewer::ShowPtzPage() {
    m_TabPTZ->setCurrentIndex(0);
    // Only the marker's left edge changes: it goes under caption 5, the one for the first page, so
    // that strip and page agree when the page is opened by a tile and not by a click.
    m_Image4->move(m_lbTabSelect[5]->x(), m_Image4->y());
}

void Form_MainViewer::SetLensModes(const std::vector<std::string>& items) {
    m_ptz->SetLensModes(items);
}

void Form_MainViewer::Form_Activate() {
    unsetCursor();
}

bool Form_MainViewer::event(QEvent* e) {
    // Activation is handled on the way and the event still goes to QWidget, which needs it for its
    // own work.
    if (e->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(e);
}

void Form_MainViewer::closeEvent(QCloseEvent* e) {
    // The window has no close button of its own: a close request is the
    // menu's Exit, and the exit unloads the window in its turn.
    e->ignore();
    lbManu_Click(MainMenu::kExit);
}

void Form_MainViewer::SetConnectInterval(int ms) {
    // On a timer that is already running, Qt starts the new interval afresh from this call.
    Timer_ChkConnect().setInterval(ms);
}

void Form_MainViewer::CreateTileElements() {
    // The first blink timer serves as the sign that this has been done, so a second call neither
    // makes the timers twice nor moves the frame.
    if (m_Timer_Tri[0]) return;
    const SkinRect& r = m_layout[Skin::FrameVideoMain];
    m_video->setGeometry(ToPixels(r.x, Unit::Pixels), ToPixels(r.y, Unit::Pixels),
                         ToPixels(r.w, Unit::Pixels), ToPixels(r.h, Unit::Pixels));
    m_video->show();
    for (int i = 0; i < livegrid::kTiles; ++i) {
        // The timers are only made here, one for each tile, without interval or start;
        // ResetBlinkTimers sets the interval. The window is their parent and deletes them.
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("Timer_Tri"));
        timer->setProperty("Index", i);
        m_Timer_Tri[size_t(i)] = timer;
    }
}

void Form_MainViewer::TakeLogoIcon() {
    const QIcon icon = QGuiApplication::windowIcon();
    setWindowIcon(icon.isNull() ? QIcon(ProgramIcon()) : icon);
}

void Form_MainViewer::SetPresetRecorderCaption(const std::string& text) {
    m_LbPreset[0]->setText(QString::fromStdString(text));
}

// The window must have its final size before Skin_Scale runs, because that reads width() and
// height() to work out the layout.
void Form_MainViewer::PlaceWindow(int left, int top, int width, int height) {
    move(left, top);
    // Laid out once for this size; the window is not resizable.
    setFixedSize(width, height);
}

// Puts the skin files in place of the built-in pictures. It has to run before Skin_Scale, which
// takes the sizes of the own-size pieces and of the first split button from what is loaded here. A
// file that does not load costs one log line, and the loop goes on with the next piece.
void Form_MainViewer::Skin_Load() {
    for (int k = 0; k < kSkinPieces; ++k) {
        const QString file = QString::fromStdString(SkinFileName(g_AppPath, k));
        const QImage picture = SkinPictureFile(file);
        if (picture.isNull()) {
            // The piece keeps what it has: its built-in picture, or blank.
            LogError("Skin_Load", "skin picture " + file.toStdString() + " could not be loaded");
            continue;
        }
        SetSkinPicture(k, picture, file);
        if (IsOwnSizePiece(k))
            m_pictureSizes[size_t(k)] = SkinSize{float(picture.width()), float(picture.height())};
    }
    for (int k = 0; k < 9; ++k) SetPicture(m_ImageSplit[size_t(k)], m_ImageList1, k + 1, "Skin_Load");
    // Each PTZ button owns a pair of pictures, and the odd number of the pair is the normal one:
    // button 0 takes picture 1, button 21 takes 43.
    for (int k = 0; k < 22; ++k) SetPicture(m_ImgPTZ[size_t(k)], m_ImageList_PTZ, 2 * k + 1, "Skin_Load");
}

// Shows picture n and resizes the label to it, so a picture of another size also changes the area
// that takes clicks. If the list has no such picture, the label keeps its old one and a line is
// logged under the name passed as source.
void Form_MainViewer::SetPicture(QLabel* label, const ImageList& list, int n, const char* source) {
    const QPixmap picture = list.Picture(n);
    if (picture.isNull()) {
        LogError(source, "picture " + std::to_string(n) + " of the picture list is missing");
        return;
    }
    label->setPixmap(picture);
    label->resize(picture.size());
}

// Collects the window's size, the picture sizes and the logo sizes, has SkinScale work out the
// layout and applies it. With bSkip set nothing is laid out and the former places stay.
void Form_MainViewer::Skin_Scale(bool& bSkip) {
    if (bSkip) return;
    SkinInput in;
    in.width = float(width());
    in.height = float(height());
    in.pictures = m_pictureSizes;
    const QPixmap split = m_ImageSplit[0]->pixmap();
    // Without a picture on the first split button the default size in SkinInput is kept, since a
    // size of zero would go into the calculation otherwise.
    if (!split.isNull()) in.splitButton = {float(split.width()), float(split.height())};
    for (int k = 0; k < 2; ++k) {
        const QPixmap logo = static_cast<QLabel*>(m_skin[size_t(SkinAt(Skin::Img_Logo0, k))])->pixmap();
        // The logo sizes are passed in twips, while the window and split button sizes above are in
        // pixels.
        in.logos[size_t(k)] = {float(logo.width()) * kTwipsPerPixel, float(logo.height()) * kTwipsPerPixel};
    }
    in.brand = kBrand;
    const SkinLayout layout = SkinScale(in);
    // A failure in one part of the layout is logged but does not stop the rest from being applied.
    for (const SkinFailure& failure : layout.failures) LogError("Skin_Scale", failure.description);
    ApplyLayout(layout);
    // The layout parks both sequence lists; the chosen kind's comes back.
    MirrorSeq();
    for (QLabel* button : m_ImageSplit) button->show();
    for (int k = 0; k < 2; ++k) m_skin[size_t(SkinAt(Skin::Img_Logo0, k))]->setVisible(layout.logosVisible);
    // The console's entry shows, with Exit in the row below it.
    for (QLabel* w : {m_lbManu[4], m_Image1[4], m_imgManuIcon[4]}) w->show();
}

void Form_MainViewer::DrawZelmGrid(const ZelmGridPlan& plan) {
    Module_PublicFunction::G_Grid_Draw(m_Grid_ZelmStatus, plan.rows, plan.cols, plan.heightTwips,
                                       plan.widthTwips, plan.fill, "", plan.numbered, plan.fontSize,
                                       plan.scroll);
}

void Form_MainViewer::ShowFirstPages() {
    m_TabControl->setCurrentIndex(0);
    m_TabInfo->setCurrentIndex(0);
    m_TabPTZ->setCurrentIndex(0);
}

void Form_MainViewer::InitTileOsd(int tile, const std::string& text, int32_t size) {
    // The exception tells the caller that the tile could not be set up. Tiles count from 0 in the
    // code and from 1 in messages, so tile 0 is reported as tile 1.
    if (!m_video) throw std::runtime_error("tile " + std::to_string(tile + 1) + " has no video pane");
    livegrid::PellionTilePane& pane = m_video->Pane(tile);
    pane.SetlOsdPosition(4);
    pane.SetbOsdBkTrans(true);
    pane.SetOsdColor(livegrid::kOsdGray, livegrid::kOsdGray, livegrid::kOsdGray, -1, -1, -1);
    pane.SetsOsdString(text);
    pane.SetlOsdSize(size);
}

void Form_MainViewer::SetPTZChannel(int32_t globalChannel) {
    m_dravik.SetPTZChannel(globalChannel);
}

void Form_MainViewer::HideLensMode() {
    // Goes the same way as SetLensModes with no items, so both cases are handled in one place.
    m_ptz->SetLensModes({});
}

void Form_MainViewer::EnableVideoStatusTimer() {
    m_Timer_VideoStatus.start();
}

void Form_MainViewer::FillPtzLists(const PtzLists& lists) {
    m_ptzPanel->Fill(lists);
}

void Form_MainViewer::SetPatternPictures() {
    SetPicture(m_Img_Pattern[0], m_ImageList2, kPatternPicture0, "Forminitial");
    SetPicture(m_Img_Pattern[1], m_ImageList2, kPatternPicture1, "Forminitial");
}

void Form_MainViewer::SetPtzSpeed(int value) {
    m_ptz->InitSpeedBar(value);
}

void Form_MainViewer::PreparePatternRename() {
    // The name is edited in a line edit laid over the table, so no row may be lower than that
    // editor. It is raised above the table but stays hidden until a rename begins.
    m_Grid_Pattern->verticalHeader()->setMinimumSectionSize(m_TxtPatternName->height());
    m_TxtPatternName->hide();
    m_TxtPatternName->raise();
    // With no current cell Qt reports column -1, and the width of column 0 is used then.
    const int column = std::max(m_Grid_Pattern->currentColumn(), 0);
    m_TxtPatternName->resize(m_Grid_Pattern->columnWidth(column), m_TxtPatternName->height());
}

void Form_MainViewer::SetGroupLabel(const std::string& text) {
    m_lbInfo_Res[1]->setText(QString::fromStdString(text));
}

void Form_MainViewer::ChangeMenuPosition(int16_t index) {
    // The chosen caption's group sits in the lower row, next to the panel.
    const bool secondGroup = index > 2;
    const std::array<int, 6> captions{0, 1, 2, 3, 4, 9};
    for (int c = 0; c < 6; ++c) {
        const int i = captions[size_t(c)];
        const bool lower = (c >= 3) == secondGroup;
        const double shapeTop = lower ? 350 : 35;
        const double captionTop = secondGroup ? shapeTop : shapeTop + 15;
        const double left = kStripColumns[size_t(c % 3)];
        PlaceTw(m_Shape_Menu[size_t(i)], left, shapeTop, kStripCaptionWidth, 300);
        PlaceTw(m_lbTabSelect[size_t(i)], left, captionTop, kStripCaptionWidth, 285);
    }
    // The marker follows the chosen caption's column: index 4 gives column 1, so it moves to 1100
    // twips, which is 73 pixels. Any index not named here takes the third column, so 5 and 9 lead
    // to the same place.
    const int column = index == 0 || index == 3 ? 0 : (index == 1 || index == 4 ? 1 : 2);
    m_Image2->move(Px(kStripColumns[size_t(column)]), m_Image2->y());
}

void Form_MainViewer::ListviewforSEQ() {
    const auto text = [](int32_t n) { return QString::fromStdString(Module_PublicFunction::GetLangText(n)); };
    // The widths are percentages of the list's visible width: 10, 20, 20 and 50 of 200 pixels give
    // 20, 40, 40 and 100. Headers beyond the percentages get a hidden column, so the pattern list
    // hides its last one and the recorder list its last two.
    const auto setUp = [](QTreeWidget* list, const QStringList& headers, const std::vector<int>& percents) {
        // The rows stay (they are the sequence's), and in the order added.
        list->setColumnCount(int(headers.size()));
        list->setHeaderLabels(headers);
        list->setRootIsDecorated(false);
        const int width = std::max(list->viewport()->width(), 1);
        for (int c = 0; c < int(headers.size()); ++c) {
            const bool shown = c < int(percents.size());
            list->setColumnHidden(c, !shown);
            if (shown) list->setColumnWidth(c, width * percents[size_t(c)] / 100);
        }
        list->setSortingEnabled(false);
    };
    setUp(m_ListPatternSEQ, {QString(), text(578), text(105), text(106), QString()}, {10, 20, 20, 50});
    setUp(m_ListZelmSEQ,
          {QString(), text(578), QStringLiteral("Zelm"), QStringLiteral("Split"),
           QStringLiteral("NVR pattern")},
          {10, 20, 70});
}

void Form_MainViewer::SetTileToolTipTags() {
    // The flag is set first because only tiles that exist are tagged here. A tile made later is
    // tagged by DressTile, which looks at this flag.
    m_tileTagsSet = true;
    for (int i = 0; i < livegrid::kTiles; ++i)
        if (m_video->TileMade(i)) TagTileIcons(i);
    for (int k = 0; k < livegrid::kFishEyeIcons; ++k)
        m_video->FishEyeIcon(k)->setProperty(UiLanguage::kTagProperty,
                                             QStringLiteral("ToolTip:%1").arg(kFishEyeIconTips[size_t(k)]));
}

void Form_MainViewer::TagTileIcons(int tile) {
    for (const TileIconTip& tip : kTileIconTips)
        m_video->ToolIcon(tile, tip.icon)
            ->setProperty(UiLanguage::kTagProperty, QStringLiteral("ToolTip:%1").arg(tip.text));
}

// Catches up on a new tile with what the window has been through already. The tags come before the
// language pass, because that pass works from them. If no language has been applied yet nothing
// more is done, as ChangeLanguage will cover the tile itself.
void Form_MainViewer::DressTile(int tile) {
    if (m_tileTagsSet) TagTileIcons(tile);
    if (!m_languageApplied) return;
    UiLanguage::ChangeLanguageOf(this, m_video->frmCH(tile));
    m_video->lbVideoTitle(tile)->setProperty(UiLanguage::kCharsetProperty, int(g_Charset));
}

void Form_MainViewer::ShowSplitPage(int page) {
    m_Tab_Split->setCurrentIndex(page);
}

void Form_MainViewer::SetSplitPageSelectors() {
    SetPicture(m_Img_Split[0], m_ImageList1, kSelectorAbove, "Forminitial");
    SetPicture(m_Img_Split[1], m_ImageList1, kSelectorBelow, "Forminitial");
}

void Form_MainViewer::DrawFullscreenGrid() {
    DrawMonitorButtons(g_MonitorCount);
}

// Rows and columns alternate between button and gap: even indexes get the button size, odd ones
// the gap. The table gets its size before the presenter draws, because its cellChanged callback
// places items and Qt takes none outside the table.
void Form_MainViewer::DrawMonitorButtons(int monitors) {
    using G = livegrid::FullscreenGrid;
    m_GridFullscreen->setRowCount(G::kRows);
    m_GridFullscreen->setColumnCount(G::kCols);
    const auto pixels = [](int index) {
        return (index % 2 == 0 ? G::kButtonTwips : G::kGapTwips) / livegrid::kTwipsPerPixel;
    };
    for (int r = 0; r < G::kRows; ++r) m_GridFullscreen->setRowHeight(r, pixels(r));
    for (int c = 0; c < G::kCols; ++c) m_GridFullscreen->setColumnWidth(c, pixels(c));
    m_monitorButtons->DrawFullscreenGrid(monitors);
}

void Form_MainViewer::SetFullScreenWindows(livegrid::IFullScreenWindows& windows) {
    m_monitorButtons->SetWindows(windows);
}

void Form_MainViewer::Img_Split_Click(int16_t Index) {
    // The presenter returns the pictures for both selectors and the page that goes with them; if
    // it returns nothing, neither pictures nor page change.
    const auto choice = livegrid::FullscreenGrid::Img_Split_Click(Index);
    if (!choice) return;
    SetPicture(m_Img_Split[0], m_ImageList1, choice->above, "Img_Split_Click");
    SetPicture(m_Img_Split[1], m_ImageList1, choice->below, "Img_Split_Click");
    ShowSplitPage(choice->page);
}

// The mouse over the split panel but off its buttons: no button highlighted.
void Form_MainViewer::Tab_Split_MouseMove(QObject* page, const QPoint& at) {
    // The page also gets moves that happen over its children, so the widget under the pointer is
    // looked up first. Over a split button or anywhere in the monitor table the highlight has to
    // stay; over empty ground childAt gives null and all the buttons are reset.
    const QWidget* under = static_cast<QWidget*>(page)->childAt(at);
    if (under && (under->objectName() == QLatin1String("ImageSplit") || under == m_GridFullscreen ||
                  m_GridFullscreen->isAncestorOf(under)))
        return;
    for (int k = 0; k < 9; ++k)
        SetPicture(m_ImageSplit[size_t(k)], m_ImageList1, livegrid::kSplitPictureNormal + k,
                   "Tab_Split_MouseMove");
    m_monitorButtons->Tab_Split_MouseMove();
}

void Form_MainViewer::ResetBlinkTimers(int intervalMs) {
    for (QTimer* t : m_Timer_Tri) {
        // Before CreateTileElements has run there are no timers to reset. Setting the interval
        // does not start a stopped timer, so after this call none of them blinks until it is
        // started again.
        if (!t) continue;
        t->stop();
        t->setInterval(intervalMs);
    }
}

int32_t Form_MainViewer::TileChannel(int tile) {
    // -1 stands for no channel when there is no tile frame.
    return m_video ? m_video->Pane(tile).lCurrentChannel() : -1;
}

void Form_MainViewer::SaveDefaultStart() {
    Module_DB_Access::SaveDefaultStart();
}

void Form_MainViewer::DisconnectVideo(int tile) {
    if (!m_video) throw std::runtime_error("tile " + std::to_string(tile + 1) + " was never made");
    // A tile never made was never handed to the control: nothing to stop.
    if (m_video->TileMade(tile)) m_dravik.DisconnectVideo(m_video->MadeVideo(tile));
}

void Form_MainViewer::ShowMessage(const std::string& text, const std::string& caption) {
    Module_PublicFunction::MsgBox(this, text, caption, g_MsgBoxInfoStyle);
}

void Form_MainViewer::PointerPosition(int& x, int& y) {
    // The position is in screen coordinates, not relative to the window.
    const QPoint at = QCursor::pos();
    x = at.x();
    y = at.y();
}

// ---------------------------------------------------------------- language

void Form_MainViewer::ChangeLanguage() {
    // The general pass goes first and translates by tag. The texts that depend on the state of the
    // program are set afterwards, so that they replace what the pass may have written, as with the
    // sequence button, which has a tag as well.
    UiLanguage::ChangeLanguage(this);
    // From now on DressTile translates new tiles too. The tiles that exist already get their title
    // charset just below.
    m_languageApplied = true;
    const QVariant charset = int(g_Charset);
    if (m_video)
        for (int i = 0; i < livegrid::kTiles; ++i)
            if (m_video->TileMade(i))
                m_video->lbVideoTitle(i)->setProperty(UiLanguage::kCharsetProperty, charset);
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_TreeDeviceList, m_Grid_EventInfo[0], m_Grid_EventInfo[1], m_Grid_EventInfo[2], m_Grid_Pattern,
             m_ListZelmSEQ, m_ListPatternSEQ, m_Label1, m_Label2})
        w->setProperty(UiLanguage::kCharsetProperty, charset);

    // Whether the sequence is running and which recorder is selected both go into the texts, so
    // they hold for the moment of this call.
    const ViewerTexts t = BuildViewerTexts(m_timeSEQ.isActive(), g_iSelectedZelmNo);
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    m_Label1->setText(q(t.Label1));
    m_Label2->setText(q(t.Label2));
    m_cmdSEQ->setText(q(t.cmdSEQ));
    m_cmdSEQ->setToolTip(q(t.cmdSEQ));
    m_optSEQMode[1]->setText(q(t.optSEQMode1));
    setProperty(UiLanguage::kCharsetProperty, charset);
    setWindowTitle(q(t.caption));
    // Grows the table if the column is not there yet, so the headers do not depend on the column
    // count set when the table was built. The callers pass c + 1 because their texts start at
    // column 1.
    const auto header = [&](QTableWidget* grid, int column, const std::string& text) {
        if (grid->columnCount() <= column) grid->setColumnCount(column + 1);
        grid->setHorizontalHeaderItem(column, new QTableWidgetItem(q(text)));
        // Column 0 carries pictures, not a header text.
        if (!grid->horizontalHeaderItem(0)) grid->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    };
    for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c) header(m_Grid_EventInfo[size_t(k)], c + 1, t.eventHeader[size_t(c)]);
    for (int c = 0; c < 2; ++c) header(m_Grid_EventInfo[2], c + 1, t.logHeader[size_t(c)]);
    for (int c = 0; c < 2; ++c) header(m_Grid_Pattern, c + 1, t.patternHeader[size_t(c)]);
    // Run again on each change of language, because the headers of the sequence lists are fetched
    // as text and not through tags.
    ListviewforSEQ();
}

// ---------------------------------------------------------------- menu, hover and skin

void Form_MainViewer::lbManu_MouseMove(int16_t Index) {
    SetInk(m_lbManu[size_t(Index)], Colour(kCaptionHover));
    // Both frames follow; the one on the page shown sits on the entry.
    for (QLabel* frame : m_ImageTargetFrame) {
        // Only the height is taken from the entry. Moving both frames saves working out which page
        // is shown, and the one on the other page cannot be seen.
        frame->move(frame->x(), m_imgManuIcon[size_t(Index)]->y());
        frame->show();
    }
}

void Form_MainViewer::lbManu_MouseDown(int16_t Index) {
    SetInk(m_lbManu[size_t(Index)], Colour(kCaptionPressed));
}

void Form_MainViewer::ImageSkin_MouseMove(int16_t) {
    ResetHover();
}

// Puts every picture and colour that hovering can change back to normal without keeping track of
// which one was lit. It runs on moves over the skin, the area around the controls, and so clears a
// highlight the pointer has left behind.
void Form_MainViewer::ResetHover() {
    SetPatternPictures();
    // Every split button, the ninth included, goes back to its normal picture.
    for (int k = 0; k < 9; ++k)
        SetPicture(m_ImageSplit[size_t(k)], m_ImageList1, livegrid::kSplitPictureNormal + k,
                   "ImageSkin_MouseMove");
    for (QLabel* caption : m_lbManu) SetInk(caption, Colour(kCaptionNormal));
    for (QLabel* caption : m_lbTabSelect) SetInk(caption, Colour(kCaptionNormal));
    for (int k = 0; k < 22; ++k)
        SetPicture(m_ImgPTZ[size_t(k)], m_ImageList_PTZ, 2 * k + 1, "ImageSkin_MouseMove");
    for (QLabel* frame : m_ImageTargetFrame) frame->hide();
}

bool Form_MainViewer::eventFilter(QObject* watched, QEvent* e) {
    // The gate comes before all other handling, so a refused event reaches none of the handlers
    // below.
    if (InputGate::Refused(watched, e)) return QWidget::eventFilter(watched, e);
    // These handlers get the event in turn, and the first one that returns true ends it: neither
    // the widget nor the code below sees it. PtzPageEvent is different: it only looks on, and the
    // event goes further whatever it does.
    if (SidePanelEvent(watched, e)) return true;
    if (SeqPatternEvent(watched, e)) return true;
    if (PtzPadEvent(watched, e)) return true;
    PtzPageEvent(watched, e);
    const QString name = watched->objectName();
    const auto type = e->type();
    if (name == QLatin1String("lbManu")) {
        const int16_t index = IndexOf(watched);
        if (type == QEvent::MouseMove) {
            lbManu_MouseMove(index);
        } else if (type == QEvent::MouseButtonPress) {
            lbManu_MouseDown(index);
        } else if (type == QEvent::MouseButtonRelease) {
            // A click counts on release, with the left button and only inside the caption. Qt
            // sends the release to the widget that was pressed, so pressing an entry and letting
            // go elsewhere cancels it.
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::LeftButton &&
                static_cast<QWidget*>(watched)->rect().contains(me->position().toPoint()))
                lbManu_Click(index);
        }
    } else if (name == QLatin1String("ImageSkin")) {
        if (type == QEvent::Paint) {
            PaintSkin(IndexOf(watched), static_cast<QPaintEvent*>(e)->rect());
            return true;  // the piece holds no pixmap for the label to paint
        }
        if (type == QEvent::MouseMove) ImageSkin_MouseMove(IndexOf(watched));
        if (type == QEvent::MouseButtonRelease) ImageSkin_Click(IndexOf(watched));
    } else if (name == QLatin1String("ImageSplit")) {
        const int16_t index = IndexOf(watched);
        if (type == QEvent::MouseMove) {
            SetPicture(m_ImageSplit[size_t(index)], m_ImageList1,
                       livegrid::LiveGrid::ImageSplit_MouseMove(index), "ImageSplit_MouseMove");
            return true;  // not the panel's move off the buttons
        } else if (type == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            m_model.Grid().ImageSplit_Click(index);
        }
    } else if (name == QLatin1String("GridFullscreen_View") && type == QEvent::MouseMove) {
        const QPointF at = static_cast<QMouseEvent*>(e)->position();
        // The presenter measures in twips, so the pixel position is converted: with 15 twips to a
        // pixel, x = 20 becomes 300.
        m_monitorButtons->GridFullscreen_MouseMove(at.x() * livegrid::kTwipsPerPixel,
                                                   at.y() * livegrid::kTwipsPerPixel);
    } else if (name == QLatin1String("Tab_Split_Page") && type == QEvent::MouseMove) {
        Tab_Split_MouseMove(watched, static_cast<QMouseEvent*>(e)->position().toPoint());
    } else if (name == QLatin1String("Img_Split") && type == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Img_Split_Click(IndexOf(watched));
    }
    // Events handled above without a return also end here, so the widget still gets them for its
    // own behaviour.
    return QWidget::eventFilter(watched, e);
}
