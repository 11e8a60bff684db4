/*
 * Shows the pages of a burst one at a time and decides on closing what becomes of their bitmaps.
 * SnapshotViewerLogic holds layout, page and drag state; the paging and mouse handlers change
 * m_logic first and then have Apply copy it into the controls, so geometry set on a control by
 * hand is lost at the next Apply. Pictures go from file to ImageBuffer in LoadPicture and on to
 * picView in NewSnapshot or ShowPicture. A close passes through closeEvent, BeginClose and
 * Answered, and takes a second close event when the answer comes late. The host is held by
 * reference and must outlive the window.
 */
#include "client/snapshot/Form_Snapshot.h"

#include "client/snapshot/SnapshotResult.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kTextSnapshot = 152;
constexpr double kFramePointSize = 8.25;
constexpr double kLoadingPointSize = 15.75;

QRect R(const ViewerRect& r) {
    return {r.x, r.y, r.w, r.h};
}

void Black(QWidget* w) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::black);
    w->setPalette(pal);
    // Without this flag a plain child widget does not paint its own Window colour, and the black
    // palette would have no effect.
    w->setAutoFillBackground(true);
}

// The style's scroll thumbs stand for the system's thumb sizes.
ScrollThumbs StyleThumbs() {
    const int thumb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarSliderMin);
    return {thumb, thumb};
}

// An arrow picture for the paging buttons, pointing left or right.
QIcon ArrowIcon(bool right) {
    const int side = SnapshotViewerLogic::kButtonSide - 6;
    QPixmap pix(side, side);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(230, 230, 230));
    p.setPen(QColor(90, 90, 90));
    const int m = 4;
    // Were side 20, the right arrow would run (4,4), (16,10), (4,16) and the left one (16,4),
    // (4,10), (16,16), its mirror image.
    const QPolygon arrow =
        right ? QPolygon({QPoint(m, m), QPoint(side - m, side / 2), QPoint(m, side - m)})
              : QPolygon({QPoint(side - m, m), QPoint(m, side / 2), QPoint(side - m, side - m)});
    p.drawPolygon(arrow);
    return QIcon(pix);
}

SnapshotViewerLogic::Button ButtonOf(Qt::MouseButton b) {
    if (b == Qt::LeftButton) return SnapshotViewerLogic::Button::Left;
    if (b == Qt::RightButton) return SnapshotViewerLogic::Button::Right;
    return SnapshotViewerLogic::Button::Other;
}

}  // namespace

// The controls are created first because Apply dereferences them; only then does the logic get the
// page count and Apply show the first layout.
Form_Snapshot::Form_Snapshot(SnapshotViewerHost& host, int count, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host),
      m_logic(StyleThumbs()) {
    setObjectName(QStringLiteral("Form_Snapshot"));
    // An accepted close leads to deletion, so the window has to be created with new, and pointers
    // to it must not be used once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    Black(this);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Black(Picture1);
    QFont osd(QStringLiteral("Verdana"));
    osd.setPointSizeF(kFramePointSize);
    osd.setBold(true);
    osd.setUnderline(true);
    Picture1->setFont(osd);

    picView = new QLabel(Picture1);
    picView->setObjectName(QStringLiteral("picView"));
    Black(picView);
    picView->hide();
    // The label's mouse events are handled in eventFilter, which spares a QLabel subclass for
    // dragging and the menu.
    picView->installEventFilter(this);

    const auto bar = [this](Qt::Orientation o, const char* name) {
        auto* b = new QScrollBar(o, Picture1);
        b->setObjectName(QString::fromLatin1(name));
        b->setPageStep(SnapshotViewerLogic::kBarLargeStep);
        b->hide();
        return b;
    };
    HScroll1 = bar(Qt::Horizontal, "HScroll1");
    VScroll1 = bar(Qt::Vertical, "VScroll1");
    // A bar's value is the panel's left or top, negative along the bar.
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        // A bar standing at 40 hands the logic -40; picView then moves to the corner the logic
        // holds.
        m_logic.SetHScrollValue(-v);
        picView->move(m_logic.panel.x, m_logic.panel.y);
    });
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) {
        m_logic.SetVScrollValue(-v);
        picView->move(m_logic.panel.x, m_logic.panel.y);
    });

    TxtLoading = new QLabel(QStringLiteral("Loading..."), Picture1);
    TxtLoading->setObjectName(QStringLiteral("TxtLoading"));
    Black(TxtLoading);
    QPalette white = TxtLoading->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    TxtLoading->setPalette(white);
    QFont big(QStringLiteral("Verdana"));
    big.setPointSizeF(kLoadingPointSize);
    TxtLoading->setFont(big);
    TxtLoading->setAlignment(Qt::AlignCenter);

    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("Cmd_Ctrl"));
        // Both buttons carry the same object name, so Index is what tells them apart; it is also
        // the number Cmd_Ctrl_Click takes.
        b->setProperty("Index", i);
        b->setIcon(ArrowIcon(i == 1));
        b->setAutoRaise(true);
        b->setToolTip(i == 0 ? QStringLiteral("Preceding Snapshot") : QStringLiteral("Next Snapshot"));
        connect(b, &QToolButton::clicked, this, [this, i] { Cmd_Ctrl_Click(i); });
        Cmd_Ctrl[size_t(i)] = b;
    }
    txtPage = new QLineEdit(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setReadOnly(true);
    txtPage->setAlignment(Qt::AlignCenter);
    txtPage->setFocusPolicy(Qt::NoFocus);
    ImageList1 = {QCursor(Qt::OpenHandCursor), QCursor(Qt::ClosedHandCursor)};

    m_logic.Form_Load(count);
    Apply();
    // The logic's window size includes the frame, and move places the frame's corner, so half of
    // each side is taken off the centre. With no screen the position is left to the window system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint centre = screen->availableGeometry().center();
        move(centre.x() - m_logic.windowWidth / 2, centre.y() - m_logic.windowHeight / 2);
    }
    Form_Activate();
}

Form_Snapshot::~Form_Snapshot() = default;

// Puts text 152 back as the title, over whatever title the window had. It runs at the end of the
// constructor, when ChangeLanguage can find the controls, and again on activations that follow a
// deactivation.
void Form_Snapshot::Form_Activate() {
    UiLanguage::ChangeLanguage(this);
    setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(kTextSnapshot)));
}

bool Form_Snapshot::event(QEvent* e) {
    // The first showing's activation ran with the load, before any result
    // could set the burst's title.
    if (e->type() == QEvent::WindowDeactivate) m_wasDeactivated = true;
    if (e->type() == QEvent::WindowActivate && m_wasDeactivated) Form_Activate();
    return QDialog::event(e);
}

// ---------------------------------------------------------------- the picture

bool Form_Snapshot::LoadPicture(const fs::path& file) {
    // Loading into a local image keeps ImageBuffer intact when the file fails; Cmd_Ctrl_Click
    // relies on that to go on showing the old picture.
    QImage picture;
    if (!picture.load(QString::fromStdString(file.string()))) return false;
    ImageBuffer = picture;
    return true;
}

// Expects ImageBuffer to be filled by LoadPicture beforehand, since the size handed to the logic
// is read from it.
void Form_Snapshot::NewSnapshot() {
    picView->setPixmap(QPixmap::fromImage(ImageBuffer));
    m_logic.NewSnapshot(ImageBuffer.width(), ImageBuffer.height());
    Apply();
}

// A non-empty base name makes Filled true, and from then on closing looks for page 1 and may ask
// about saving. Paging builds its file names from it too.
void Form_Snapshot::SetBurst(const std::string& baseName, const std::string& requestTime) {
    m_logic.sFileName = baseName;
    m_logic.sRequestTime = requestTime;
    m_logic.loadingVisible = false;
    Apply();
}

void Form_Snapshot::ShowPicture() {
    picView->clear();
    picView->setPixmap(QPixmap::fromImage(ImageBuffer));
    // The logic needs this page's size before its ShowPicture call, as the pages' sizes are read
    // from the pictures and not assumed equal.
    m_logic.SetPicture(ImageBuffer.width(), ImageBuffer.height());
    m_logic.ShowPicture();
    Apply();
}

void Form_Snapshot::CheckForScrolls() {
    m_logic.CheckForScrolls();
    Apply();
}

void Form_Snapshot::Cmd_Ctrl_Click(int index) {
    const int page = index == 1 ? m_logic.NextPage() : m_logic.PreviousPage();
    // Page 0 means there is nothing to turn to, so the picture and the page box stay as they are.
    if (page == 0) return;
    const fs::path file = snapshot::PagePath(m_host.SnapshotFolder(), m_logic.sFileName, page);
    // The picture shown stays while its page box moves on.
    if (!LoadPicture(file))
        Module_Log::LogError("Form_Snapshot - Cmd_Ctrl_Click",
                             "page " + std::to_string(page) + ": " + file.string() + " cannot be read");
    ShowPicture();
}

// ---------------------------------------------------------------- mirroring

void Form_Snapshot::ApplyBar(QScrollBar* bar, const ViewerScrollBar& state) {
    // Blocked signals keep setRange and setValue from firing valueChanged, which would write a
    // half-mirrored position back into m_logic during Apply.
    const QSignalBlocker quiet(bar);
    bar->setGeometry(R(state.place));
    // The signs flip between logic and bar: with min 0, max -200 and value -50 the bar runs from 0
    // to 200 and stands at 50. The range comes before the value because setValue clamps to the
    // range in force.
    bar->setRange(state.min, -state.max);
    bar->setValue(-state.value);
    bar->setVisible(state.visible);
    // The bar and picView are siblings inside Picture1, so the bar has to be raised to stay above
    // the picture.
    if (state.visible) bar->raise();
}

// Copies the whole state each time, so callers need not know which fields a logic call has
// changed.
void Form_Snapshot::Apply() {
    const SnapshotViewerLogic& v = m_logic;
    // The logic measures the window with its frame while setFixedSize takes the area inside it,
    // hence the subtraction.
    setFixedSize(v.windowWidth - SnapshotViewerLogic::kFrameWidth,
                 v.windowHeight - SnapshotViewerLogic::kFrameHeight);
    Picture1->setGeometry(R(v.frame));
    picView->setGeometry(R(v.panel));
    picView->setVisible(v.panelVisible);
    ApplyBar(HScroll1, v.hScroll);
    ApplyBar(VScroll1, v.vScroll);
    Cmd_Ctrl[0]->setGeometry(R(v.previous));
    Cmd_Ctrl[0]->setVisible(v.previousVisible);
    Cmd_Ctrl[1]->setGeometry(R(v.next));
    Cmd_Ctrl[1]->setVisible(v.nextVisible);
    txtPage->setGeometry(R(v.page));
    txtPage->setText(QString::fromStdString(v.PageText()));
    // These three are children of the window, as Picture1 is, and must lie above it wherever they
    // overlap.
    for (QWidget* w : {static_cast<QWidget*>(Cmd_Ctrl[0]), static_cast<QWidget*>(Cmd_Ctrl[1]),
                       static_cast<QWidget*>(txtPage)})
        w->raise();
    TxtLoading->setGeometry(R(v.loading));
    TxtLoading->setVisible(v.loadingVisible);
    switch (v.PanelCursor()) {
        case SnapshotViewerLogic::Cursor::Normal:
            picView->unsetCursor();
            break;
        case SnapshotViewerLogic::Cursor::Draggable:
            picView->setCursor(ImageList1[0]);
            break;
        case SnapshotViewerLogic::Cursor::Dragging:
            picView->setCursor(ImageList1[1]);
            break;
    }
}

// ---------------------------------------------------------------- the mouse

QPoint Form_Snapshot::FramePoint(const QPointF& global) const {
    // picView moves along with a drag, so positions inside it would hardly change: pointer and
    // picture both 10 further right give the same local point. Picture1 does not move with the
    // drag, and there the same step reads as 10.
    return Picture1->mapFromGlobal(global.toPoint());
}

bool Form_Snapshot::eventFilter(QObject* watched, QEvent* e) {
    if (watched != picView) return QDialog::eventFilter(watched, e);
    switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint at = FramePoint(m->globalPosition());
            m_logic.MouseDown(ButtonOf(m->button()), at.x(), at.y());
            Apply();
            return true;
        }
        case QEvent::MouseMove: {
            // Moves outside a drag go on to the label; the events handled here return true and end
            // in this filter.
            if (!m_logic.bPanning) return false;
            const QPoint at = FramePoint(static_cast<QMouseEvent*>(e)->globalPosition());
            m_logic.MouseMove(at.x(), at.y());
            Apply();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            const bool menu = m_logic.MouseUp(ButtonOf(m->button()));
            // Mirrored before the menu opens, so that cursor and panel are up to date while it
            // shows.
            Apply();
            if (menu) m_host.PopupSnapshotMenu(m->globalPosition().toPoint());
            return true;
        }
        default:
            return false;
    }
}

// ---------------------------------------------------------------- closing

void Form_Snapshot::reject() {
    // Leads to closeEvent and its question. That handler in turn must not call
    // QDialog::closeEvent, which calls reject and would come back here.
    close();
}

// The first close asks through BeginClose. If the answer arrives within that call,
// m_closeConfirmed is already set and this same event is accepted; otherwise it is ignored and
// Answered closes the window later. Further closes while the question is open are ignored without
// asking twice.
void Form_Snapshot::closeEvent(QCloseEvent* e) {
    // Tells Answered that it is running inside this handler, where a nested close would be one too
    // many.
    m_inCloseEvent = true;
    if (!m_closeConfirmed && !m_asking) BeginClose();
    m_inCloseEvent = false;
    if (!m_closeConfirmed) {
        e->ignore();
        return;
    }
    e->accept();
    m_host.SnapshotViewerClosed();
}

// Page 1 stands for the whole burst: SaveBurst deletes the bitmaps it has converted, so no page 1
// means no question. The pending flag is cleared at once, without waiting for the answer.
void Form_Snapshot::BeginClose() {
    m_host.SetSnapshotVar(false);
    std::error_code ec;
    // Nothing was loaded, or the burst was saved already.
    if (!Filled() || !fs::exists(snapshot::PagePath(m_host.SnapshotFolder(), m_logic.sFileName, 1), ec)) {
        m_closeConfirmed = true;
        return;
    }
    // Set before AskSave because Answered drops answers while no question is open, even one given
    // inside the call.
    m_asking = true;
    // If the window is gone when the answer comes, the pointer is null and the answer is dropped.
    QPointer<Form_Snapshot> self(this);
    m_host.AskSave(this, [self](bool yes) {
        if (self) self->Answered(yes);
    });
}

void Form_Snapshot::Answered(bool yes) {
    if (!m_asking) return;
    if (yes)
        m_host.mnu_Snapshot_savetojpg_Click();
    else
        DeletePages();
    // Cleared only after the saving or deleting, so a close event arriving during that work is
    // ignored and does not ask again.
    m_asking = false;
    m_closeConfirmed = true;
    if (!m_inCloseEvent) close();
}

// Covers pages 1 to pageCount, whether viewed or not. Missing pages are passed over, and one that
// cannot be deleted is logged without stopping the rest.
void Form_Snapshot::DeletePages() {
    const fs::path folder = m_host.SnapshotFolder();
    for (int n = 1; n <= m_logic.pageCount; ++n) {
        std::error_code ec;
        const fs::path page = snapshot::PagePath(folder, m_logic.sFileName, n);
        if (fs::exists(page, ec) && !fs::remove(page, ec))
            Module_Log::LogError("Form_Snapshot - Form_Unload", page.string() + " could not be deleted");
    }
}
