// The setup window offscreen: its outline, its drag, its page slots and its
// language switch over a page of stand-in controls named and tagged as the
// pages name and tag theirs. The start runs on a real database file without
// the component host.
#include "setup/shell/Form_Initial.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "tests/common/config/ConfigDbTest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <map>
#include <string>

namespace {

using Module_PublicFunction::GetLangText;

QString Text(int32_t n) {
    return QString::fromStdString(GetLangText(n));
}

// The start's seams for a window test: the database of the fixture, no
// host, one monitor.
InitialLogic::Seams WindowSeams() {
    InitialLogic::Seams seams;
    seams.screens = [] { return std::vector<MonitorRect>{{0, 0, 1920, 1080}}; };
    return seams;
}

class FormInitialTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        ::setenv("LC_ALL", "C", 1);
        window = std::make_unique<Form_Initial>(WindowSeams());
    }
    void TearDown() override {
        window.reset();
        ::unsetenv("LC_ALL");
        ConfigDbTest::TearDown();
    }
    void StartAndShow() {
        window->Form_Load();
        ASSERT_EQ(window->logic().phase(), InitialLogic::Phase::Shown);
        ASSERT_TRUE(window->isVisible());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::unique_ptr<Form_Initial> window;
};

// A mouse event at a point of the screen, delivered as the system delivers
// it: to the window under it, or to the one that took the press.
void SendMouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               const QPoint& global) {
    QMouseEvent e(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

// Presses `button` at `local` of `target`, moves the pointer by `path`
// (each step a few milliseconds apart, so that timers run between them)
// and lets go.
void Drag(QWidget* target, Qt::MouseButton button, const QPoint& local, const std::vector<QPoint>& path) {
    QPoint pointer = target->mapToGlobal(local);
    SendMouse(target, QEvent::MouseButtonPress, button, button, pointer);
    for (const QPoint& step : path) {
        pointer += step;
        SendMouse(target, QEvent::MouseMove, Qt::NoButton, button, pointer);
        QTest::qWait(15);
    }
    SendMouse(target, QEvent::MouseButtonRelease, button, Qt::NoButton, pointer);
}

}  // namespace

TEST_F(FormInitialTest, TheOutlineLeavesOutTheLeftAndTopStripsAndRoundsItsCorners) {
    StartAndShow();
    EXPECT_EQ(window->size(), QSize(1019, 755));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    const QRegion outline = window->mask();
    ASSERT_FALSE(outline.isEmpty());
    for (const QPoint& out : {QPoint(6, 300), QPoint(0, 0), QPoint(500, 4), QPoint(7, 5), QPoint(1018, 754)})
        EXPECT_FALSE(outline.contains(out)) << out.x() << "," << out.y();
    for (const QPoint& in :
         {QPoint(7, 300), QPoint(500, 5), QPoint(1018, 300), QPoint(500, 754), QPoint(13, 11)})
        EXPECT_TRUE(outline.contains(in)) << in.x() << "," << in.y();
    EXPECT_EQ(window->Tree_Function_List()->geometry(), QRect(35, 64, 267, 640));
    EXPECT_EQ(window->Frame_Setting(0)->parentWidget()->geometry(), QRect(303, 64, 665, 640));
    EXPECT_EQ(window->ShownPage(), 0);
}

TEST_F(FormInitialTest, AnyButtonOnTheBackgroundDragsThePressedPointAlongWhileTimersRun) {
    StartAndShow();
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(5);
    const std::vector<QPoint> path{{10, 3}, {25, -7}, {-4, 40}, {61, 12}};
    const QPoint moved(92, 48);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        SCOPED_TRACE(button);
        const QPoint before = window->pos();
        const int ticksBefore = ticks;
        Drag(window.get(), button, QPoint(20, 30), path);
        EXPECT_EQ(window->pos(), before + moved) << "the pressed point stays under the pointer";
        EXPECT_GT(ticks, ticksBefore) << "timers went on during the drag";
    }
    // Presses on the tree and on a page belong to them.
    const QPoint before = window->pos();
    Drag(window->Tree_Function_List()->viewport(), Qt::RightButton, QPoint(40, 200), path);
    Drag(window->Frame_Setting(0), Qt::LeftButton, QPoint(300, 300), path);
    EXPECT_EQ(window->pos(), before);
}

TEST_F(FormInitialTest, PagesPlugIntoTheirSlotsAndOpenByCode) {
    StartAndShow();
    auto* mine = new QLabel(QStringLiteral("users"));
    window->SetPage(13, mine);
    EXPECT_EQ(window->Frame_Setting(13), mine);
    EXPECT_EQ(mine->objectName(), "Frame_Setting(13)");
    int opened = 0;
    window->SetOpener(13, [&] {
        ++opened;
        window->LoadFrame(13);
    });
    window->OpenPage(13);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(window->ShownPage(), 13);
    EXPECT_EQ(window->iCurrentPage(), 13);

    // The FTP part of the server page, not built: its page's empty frame.
    const auto pageLines = [this] {
        const std::string log = appPath_.LogText();
        std::size_t n = 0;
        for (auto at = log.find("Form_Initial - Tree_Function_List_NodeClick"); at != std::string::npos;
             at = log.find("Form_Initial - Tree_Function_List_NodeClick", at + 1))
            ++n;
        return n;
    };
    const std::size_t logged = pageLines();
    window->OpenPage(600);
    EXPECT_EQ(window->ShownPage(), 6);
    EXPECT_EQ(window->iCurrentPage(), 600);
    EXPECT_EQ(pageLines(), logged + 1);

    bool loadingDuringOpen = false;
    window->SetOpener(15, [&] { loadingDuringOpen = window->DefaultStartLoading(); });
    window->OpenPage(15);
    EXPECT_TRUE(loadingDuringOpen);
    EXPECT_FALSE(window->DefaultStartLoading());

    window->LoadFrame(18);
    EXPECT_EQ(window->ShownPage(), -1) << "outside 0 to 17 every page hides";
    window->LoadFrame(14);
    EXPECT_EQ(window->ShownPage(), 14);
    EXPECT_EQ(window->iCurrentPage(), 15) << "showing a page is not opening it";
}

namespace {

// A page of stand-in controls, named and tagged as the pages' own.
struct StandInPage {
    QWidget* frame = new QWidget;
    QLabel* title = Tagged(new QLabel(frame), "lbTitle(2)", "Caption:46", 300);
    QLabel* narrow = Tagged(new QLabel(frame), "Label_narrow", "Caption:378", 60);
    QLabel* plain = Tagged(new QLabel(QStringLiteral("fixed"), frame), "Label_plain", "", 100);
    QPushButton* search =
        Tagged(new QPushButton(QStringLiteral("S"), frame), "cmdSearchZelm", "ToolTip:170", 40);
    QPushButton* add =
        Tagged(new QPushButton(QStringLiteral("+"), frame), "Cmd_Device_fm2(0)", "ToolTip:385", 40);
    QGroupBox* detected = Tagged(new QGroupBox(frame), "Frame1_fm2", "", 300);
    QLabel* motion = Tagged(new QLabel(frame), "Frame3", "", 300);
    QLabel* lens = Tagged(new QLabel(frame), "lb_LensMode", "Caption:767", 200);
    QTabWidget* tabs = Tagged(new QTabWidget(frame), "Tab_PTZ", "", 300);
    QTableWidget* grid = Tagged(new QTableWidget(frame), "Grid_Event", "ToolTip:413", 300);
    int hookRuns = 0;

    StandInPage() {
        tabs->addTab(new QWidget, QStringLiteral("a"));
        tabs->addTab(new QWidget, QStringLiteral("b"));
        QFont font(QStringLiteral("DejaVu Sans"));
        for (QWidget* w : frame->findChildren<QWidget*>()) w->setFont(font);
    }
    template <class W>
    static W* Tagged(W* w, const char* name, const char* tag, int width) {
        w->setObjectName(QString::fromLatin1(name));
        w->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
        w->resize(width, 20);
        return w;
    }
};

// Every control's caption, tool tip, font and character set.
std::map<QString, QString> Look(QWidget* window) {
    std::map<QString, QString> look;
    look[QStringLiteral("window")] = window->windowTitle();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty()) continue;
        const QVariant text = w->property("text");
        look[w->objectName()] = (text.isValid() ? text.toString() : QString()) + "|" + w->toolTip() + "|" +
                                w->font().family() + "|" +
                                w->property(UiLanguage::kCharsetProperty).toString();
    }
    return look;
}

}  // namespace

TEST_F(FormInitialTest, PolishJapaneseAndHebrewRecaptionTheWindowAndThePagesControls) {
    StandInPage page;
    window->SetPage(2, page.frame);
    window->AddLanguageHook([&] { ++page.hookRuns; });

    Module_PublicFunction::SetLanguage(10);
    g_BasicDefaultEdit.iLanguage = 10;
    window->ChangeLanguage();
    EXPECT_EQ(window->windowTitle(), Text(320));
    EXPECT_EQ(page.title->text(), Text(46));
    EXPECT_EQ(page.title->toolTip(), Text(46));
    EXPECT_TRUE(page.narrow->text().endsWith(QLatin1Char('~'))) << page.narrow->text().toStdString();
    EXPECT_EQ(page.narrow->toolTip(), Text(378));
    for (QWidget* w : std::vector<QWidget*>{page.title, page.narrow, page.plain, page.detected}) {
        EXPECT_EQ(w->property(UiLanguage::kCharsetProperty).toInt(), 238) << w->objectName().toStdString();
        EXPECT_EQ(w->font().family(), "Verdana") << w->objectName().toStdString();
    }
    EXPECT_EQ(page.plain->text(), "fixed");
    // A tool-tip tag: the tool tip alone.
    EXPECT_EQ(page.search->text(), "S");
    EXPECT_EQ(page.search->toolTip(), Text(170));
    EXPECT_EQ(page.search->font().family(), "DejaVu Sans");
    EXPECT_FALSE(page.search->property(UiLanguage::kCharsetProperty).isValid());
    // The controls the window captions itself.
    EXPECT_EQ(page.add->text(), "+");
    EXPECT_EQ(page.add->toolTip(), "Zelm " + Text(385));
    EXPECT_EQ(page.detected->title(), "Zelm " + Text(377));
    EXPECT_EQ(page.motion->text(), Text(404) + "( Zelm )");
    EXPECT_EQ(page.lens->text(), Text(767) + ":");
    EXPECT_EQ(page.lens->toolTip(), Text(767) + ":");
    EXPECT_EQ(page.tabs->tabText(0), Text(522));
    EXPECT_EQ(page.tabs->tabText(1), Text(523));
    EXPECT_EQ(page.grid->property(UiLanguage::kCharsetProperty).toInt(), 238);
    EXPECT_EQ(page.grid->toolTip(), Text(413));
    EXPECT_EQ(page.hookRuns, 1);

    // The same language again changes nothing.
    const auto polish = Look(window.get());
    window->ChangeLanguage();
    EXPECT_EQ(Look(window.get()), polish);

    // Japanese keeps every font as it stands.
    page.plain->setFont(QFont(QStringLiteral("DejaVu Sans")));
    Module_PublicFunction::SetLanguage(4);
    g_BasicDefaultEdit.iLanguage = 4;
    window->ChangeLanguage();
    EXPECT_EQ(page.plain->property(UiLanguage::kCharsetProperty).toInt(), 128);
    EXPECT_EQ(page.plain->font().family(), "DejaVu Sans");
    EXPECT_EQ(page.title->text(), Text(46));

    // Hebrew keeps the end of a caption too wide for its control.
    Module_PublicFunction::SetLanguage(14);
    g_BasicDefaultEdit.iLanguage = 14;
    window->ChangeLanguage();
    EXPECT_TRUE(page.narrow->text().startsWith(QLatin1Char('~'))) << page.narrow->text().toStdString();
    EXPECT_EQ(page.narrow->toolTip(), Text(378));
    EXPECT_EQ(page.plain->property(UiLanguage::kCharsetProperty).toInt(), 177);
    EXPECT_EQ(window->windowTitle(), Text(320));
}
