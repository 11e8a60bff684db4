#include "setup/layout/Form_DefaultStartPage.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/Form_List_Select.h"
#include "common/ui/MessageBox.h"
#include "setup/shell/Form_Initial.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int kStartListLeft = 12;
constexpr int kStartListTop = 64;
constexpr int kStartListWidth = 640;
constexpr int kStartFrameTop = 330;
constexpr int kStartFrameHeight = 290;
constexpr int kStartKeyRole = Qt::UserRole;
constexpr int kStartMarkRole = Qt::UserRole + 1;

template <class W>
W* StartControl(W* w, const QString& name, int caption, const QRect& place) {
    w->setObjectName(name);
    if (caption > 0) w->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(caption));
    w->setGeometry(place);
    return w;
}

// The plain on and off signs of the list.
QPixmap StartMarkPicture(bool on) {
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? QColor(0, 120, 0) : QColor(130, 130, 130), 2));
    p.setBrush(on ? QColor(40, 180, 40) : QColor(Qt::transparent));
    p.drawEllipse(QRectF(2, 2, 10, 10));
    return picture;
}

std::vector<ListSelectRecorder> StartRecorders() {
    std::vector<ListSelectRecorder> table;
    for (const ZelmInfo& z : g_ZelmInfoEdit) {
        ListSelectRecorder r{z.iZelm_Num, z.sZelm_IP, z.sZelm_Name, 0};
        for (int c = 0; c < Module_DB_Access::kMaxChannel; ++c)
            if (!z.sSub_CH_IP[static_cast<size_t>(c)].empty())
                r.iConfiguredChannels = static_cast<int16_t>(c + 1);
        table.push_back(std::move(r));
    }
    return table;
}

void StartShowControl(QAbstractButton* button, const StartupSettingsLogic::Control& c) {
    button->setEnabled(c.enabled);
    button->setChecked(c.selected);
}

template <size_t N>
void StartShowOptions(const std::array<QRadioButton*, N>& buttons,
                      const std::array<StartupSettingsLogic::Control, N>& controls) {
    // An exclusive group cannot show "none selected": it is lifted meanwhile.
    QButtonGroup* group = buttons[0]->group();
    if (group != nullptr) group->setExclusive(false);
    for (size_t i = 0; i < N; ++i) StartShowControl(buttons[i], controls[i]);
    if (group != nullptr) group->setExclusive(true);
}

void StartShowChoices(QComboBox* box, const StartupSettingsLogic::Choices& list) {
    const QSignalBlocker quiet(box);
    box->clear();
    for (const std::string& entry : list.entries) box->addItem(QString::fromStdString(entry));
    box->setCurrentIndex(list.selected);
    box->setEnabled(list.enabled);
}

}  // namespace

Form_DefaultStartPage& Form_DefaultStartPage::Install(Form_Initial& window) {
    auto notice = [&window](const std::string& text) {
        UiMessageBox::Open(&window, text, Form_Initial::kProgramName, g_MsgBoxInfoStyle, [](auto) {});
    };
    auto listSelect = [&window](const StartupSettingsLogic::ListRequest& request,
                                StartupSettingsLogic::ListAnswer answer) {
        auto* dialog = new Form_List_Select(StartRecorders, &window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        if (request.mode == 0)
            dialog->SetSettingLiveNVR(request.mode, request.listText, request.hideOrder ? 1 : 0);
        else
            dialog->SetSettingPattern(request.mode, request.patterns, request.listText,
                                      request.hideOrder ? 1 : 0);
        QObject::connect(dialog, &QDialog::finished, dialog, [answer](int) { answer(g_ListSelectResult); });
        dialog->open();
    };
    return Install(window, std::move(notice), std::move(listSelect));
}

Form_DefaultStartPage& Form_DefaultStartPage::Install(
    Form_Initial& window, std::function<void(const std::string&)> notice,
    std::function<void(const StartupSettingsLogic::ListRequest&, StartupSettingsLogic::ListAnswer)>
        listSelect) {
    StartupSettingsLogic::Sources sources;
    sources.layout = &g_ScreenLayoutEdit;
    sources.edits = &window.Layouts().edit;
    sources.recorders = &g_ZelmInfoEdit;
    sources.monitors = [] { return g_MonitorCount; };
    sources.loginUser = [] { return g_LoginUser; };
    sources.loading = [&window] { return window.DefaultStartLoading(); };
    sources.text = [](int32_t n) { return Module_PublicFunction::GetLangText(n); };
    sources.notice = std::move(notice);
    sources.inform = [&window](const std::string& text) {
        UiMessageBox::Open(&window, text, Form_Initial::kProgramName, g_MsgBoxInfoStyle, [](auto) {});
    };
    sources.listSelect = std::move(listSelect);
    sources.log = [](const std::string& source, const std::string& description) {
        Module_Log::LogSave(Form_Initial::kProgramName, 1, g_LoginUser, source, description);
    };
    auto* page = new Form_DefaultStartPage(window, std::move(sources));
    // The list select answers after its dialog closed: the page shows again.
    window.SetPage(kPage, page);
    window.SetOpener(kPage, [page] { page->Open(); });
    window.AddLanguageHook([page] { page->Show(); });
    return *page;
}

Form_DefaultStartPage::Form_DefaultStartPage(Form_Initial& window, StartupSettingsLogic::Sources sources)
    : window_(window), logic_([this, &sources] {
          // The dialog's answer changes the records after the handler
          // returned: the page shows them then.
          auto answer = sources.listSelect;
          sources.listSelect = [this, answer](const StartupSettingsLogic::ListRequest& request,
                                              StartupSettingsLogic::ListAnswer done) {
              answer(request, [this, done](const std::string& result) {
                  done(result);
                  Show();
              });
          };
          return std::move(sources);
      }()) {
    StartControl(new QLabel(this), QStringLiteral("lbTitle(11)"), 693, {12, 8, 600, 26});
    StartControl(new QLabel(this), QStringLiteral("lbDefaulStartUp"), 695, {12, 40, 400, 20});
    listTop_ = kStartListTop;

    // Frame 0: the live monitor.
    auto* live = StartControl(new QGroupBox(this), QStringLiteral("Frame_DefaultStartup(0)"), 39,
                              {kStartListLeft, kStartFrameTop, kStartListWidth, kStartFrameHeight});
    frames_[0] = live;
    auto* liveSet = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        startupSetting_[static_cast<size_t>(i)] =
            StartControl(new QRadioButton(live), QStringLiteral("optStartupSetting(%1)").arg(i),
                         i == 0 ? 67 : 115, {12 + i * 316, 24, 300, 22});
        liveSet->addButton(startupSetting_[static_cast<size_t>(i)], i);
    }
    for (int g = 0; g < 2; ++g)
        liveGroups_[static_cast<size_t>(g)] = StartControl(
            new QGroupBox(live), QStringLiteral("frameSartup(%1)").arg(g), 0, {12 + g * 316, 52, 300, 220});
    auto* fixSet = new QButtonGroup(this);
    constexpr int kFixTexts[] = {52, 104, 694};
    for (int i = 0; i < 3; ++i) {
        fixDisplay_[static_cast<size_t>(i)] =
            StartControl(new QRadioButton(liveGroups_[0]), QStringLiteral("optStartup_Fixdisplay(%1)").arg(i),
                         kFixTexts[i], {10, 14 + i * 64, 280, 22});
        fixSet->addButton(fixDisplay_[static_cast<size_t>(i)], i);
        if (i < 2)
            fixLists_[static_cast<size_t>(i)] =
                StartControl(new QComboBox(liveGroups_[0]), QStringLiteral("cmbStartup_Fixisplay(%1)").arg(i),
                             0, {28, 40 + i * 64, 250, 24});
    }
    auto* seqSet = new QButtonGroup(this);
    constexpr int kSeqTexts[] = {120, 0, 122};
    for (int i = 0; i < 3; ++i) {
        auto* option =
            StartControl(new QRadioButton(liveGroups_[1]), QStringLiteral("optStartup_SEQdisplay(%1)").arg(i),
                         kSeqTexts[i], {10, 14 + i * 64, 200, 22});
        if (i == 1) option->setText(QStringLiteral("NVR"));
        seqDisplay_[static_cast<size_t>(i)] = option;
        seqSet->addButton(option, i);
        if (i > 0)
            seqButtons_[static_cast<size_t>(i - 1)] = StartControl(
                new QPushButton(QStringLiteral("..."), liveGroups_[1]),
                QStringLiteral("cmdDefaultstartLiveSEQ(%1)").arg(i - 1), 0, {220, 12 + i * 64, 40, 26});
    }

    // Frame 1: the walls.
    auto* walls = StartControl(new QGroupBox(this), QStringLiteral("Frame_DefaultStartup(1)"), 68,
                               {kStartListLeft, kStartFrameTop, kStartListWidth, kStartFrameHeight});
    frames_[1] = walls;
    StartControl(new QLabel(QStringLiteral("Video Wall :"), walls),
                 QStringLiteral("lbVideoWallDefaultStartSetting"), 0, {12, 24, 90, 22});
    wallItems_ = StartControl(new QComboBox(walls), QStringLiteral("cmbVideoWallDefaultStartItem"), 0,
                              {104, 22, 220, 24});
    auto* wallSet = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        wallSet_[static_cast<size_t>(i)] =
            StartControl(new QRadioButton(walls), QStringLiteral("optVideoWallDefaultSetting(%1)").arg(i),
                         i == 0 ? 67 : 115, {12 + i * 316, 56, 300, 22});
        wallSet->addButton(wallSet_[static_cast<size_t>(i)], i);
        wallGroups_[static_cast<size_t>(i)] =
            StartControl(new QGroupBox(walls), QStringLiteral("frameVideoWallDefaultSetting(%1)").arg(i), 0,
                         {12 + i * 316, 82, 300, 196});
    }
    auto* wallFix = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        wallFix_[static_cast<size_t>(i)] = StartControl(new QRadioButton(wallGroups_[0]),
                                                        QStringLiteral("optVideoWallFixDisplay(%1)").arg(i),
                                                        kFixTexts[i], {10, 12 + i * 60, 280, 22});
        wallFix->addButton(wallFix_[static_cast<size_t>(i)], i);
        if (i < 2)
            wallLists_[static_cast<size_t>(i)] = StartControl(
                new QComboBox(wallGroups_[0]), QStringLiteral("cmbVideoWallFixDisplay(%1)").arg(i), 0,
                {28, 36 + i * 60, 250, 24});
    }
    wallSeq_ = StartControl(new QRadioButton(wallGroups_[1]), QStringLiteral("optVideoWallSEQPattern"), 122,
                            {10, 14, 200, 22});
    wallSeq_->setChecked(true);
    wallButton_ = StartControl(new QPushButton(QStringLiteral("..."), wallGroups_[1]),
                               QStringLiteral("cmdVideoWallSEQPattern"), 0, {220, 12, 40, 26});

    // Frame 2: one full-screen window.
    auto* full = StartControl(new QGroupBox(this), QStringLiteral("Frame_DefaultStartup(2)"), 0,
                              {kStartListLeft, kStartFrameTop, kStartListWidth, kStartFrameHeight});
    frames_[2] = full;
    auto* fsSet = new QButtonGroup(this);
    constexpr int kModeTexts[] = {694, 79, 80, 81};
    for (int i = 0; i < 4; ++i) {
        fsModes_[static_cast<size_t>(i)] =
            StartControl(new QRadioButton(full), QStringLiteral("optFullScreenStartMode(%1)").arg(i),
                         kModeTexts[i], {12, 28 + i * 32, 400, 22});
        fsSet->addButton(fsModes_[static_cast<size_t>(i)], i);
    }
    fsIndex_ = StartControl(new QLabel(full), QStringLiteral("lbFSSelectIndex"), 0, {600, 28, 30, 22});
    fsIndex_->hide();

    grid_ = StartControl(
        new QTableWidget(this), QStringLiteral("gridStartdefaultList"), 0,
        {kStartListLeft, kStartListTop, kStartListWidth, kStartFrameTop + kStartFrameHeight - kStartListTop});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid_->horizontalHeader()->setSectionsClickable(false);
    grid_->viewport()->installEventFilter(this);
    grid_->horizontalHeader()->viewport()->installEventFilter(this);
    grid_->raise();

    // Only the operator's own acts reach the handlers: showing the state
    // never clicks.
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { Act([&] { logic_.Click(row + 1, column); }); });
    connect(liveSet, &QButtonGroup::idClicked, this,
            [this](int i) { Act([&] { logic_.optStartupSetting_Click(i); }); });
    connect(fixSet, &QButtonGroup::idClicked, this,
            [this](int i) { Act([&] { logic_.optStartup_Fixdisplay_Click(i); }); });
    connect(seqSet, &QButtonGroup::idClicked, this,
            [this](int i) { Act([&] { logic_.optStartup_SEQdisplay_Click(i); }); });
    for (int i = 0; i < 2; ++i) {
        connect(fixLists_[static_cast<size_t>(i)], &QComboBox::activated, this,
                [this, i](int at) { Act([&] { logic_.cmbStartup_Fixisplay_Click(i, at); }); });
        connect(seqButtons_[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { Act([&] { logic_.cmdDefaultstartLiveSEQ_Click(i); }); });
        connect(wallLists_[static_cast<size_t>(i)], &QComboBox::activated, this,
                [this, i](int at) { Act([&] { logic_.cmbVideoWallFixDisplay_Click(i, at); }); });
    }
    connect(fsSet, &QButtonGroup::idClicked, this,
            [this](int i) { Act([&] { logic_.optFullScreenStartMode_Click(i); }); });
    connect(wallItems_, &QComboBox::activated, this,
            [this](int at) { Act([&] { logic_.cmbVideoWallDefaultStartItem_Click(at); }); });
    connect(wallSet, &QButtonGroup::idClicked, this,
            [this](int i) { Act([&] { logic_.optVideoWallDefaultSetting_Click(i); }); });
    connect(wallFix, &QButtonGroup::idClicked, this,
            [this](int i) { Act([&] { logic_.optVideoWallFixDisplay_Click(i); }); });
    connect(wallButton_, &QPushButton::clicked, this,
            [this] { Act([&] { logic_.cmdVideoWallSEQPattern_Click(); }); });
    Show();
}

void Form_DefaultStartPage::Act(const std::function<void()>& handler) {
    handler();
    Show();
}

void Form_DefaultStartPage::Open() {
    logic_.Open();
    Show();
    window_.LoadFrame(kPage);
}

bool Form_DefaultStartPage::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        if (watched == grid_->horizontalHeader()->viewport()) {
            logic_.MouseDown(0);
        } else if (watched == grid_->viewport()) {
            const auto* press = static_cast<QMouseEvent*>(e);
            const int row = grid_->rowAt(press->position().toPoint().y());
            logic_.MouseDown(row < 0 ? grid_->rowCount() + 1 : row + 1);
        }
    }
    return QFrame::eventFilter(watched, e);
}

QString Form_DefaultStartPage::RowKey(int row) const {
    const QTableWidgetItem* item = grid_->item(row, 0);
    return item != nullptr ? item->data(kStartKeyRole).toString() : QString();
}

QString Form_DefaultStartPage::MarkAt(int row, int column) const {
    const QTableWidgetItem* item = grid_->item(row, column);
    return item != nullptr ? item->data(kStartMarkRole).toString() : QString();
}

void Form_DefaultStartPage::Show() {
    ShowList();
    ShowFrames();
}

void Form_DefaultStartPage::ShowList() {
    const QSignalBlocker quiet(grid_);
    grid_->setUpdatesEnabled(false);
    const std::vector<std::string> headings = logic_.Headings();
    const auto& rows = logic_.Rows();
    grid_->clear();
    grid_->setColumnCount(static_cast<int>(headings.size()));
    grid_->setRowCount(static_cast<int>(rows.size()));
    QStringList labels;
    for (const std::string& h : headings) labels << QString::fromStdString(h);
    grid_->setHorizontalHeaderLabels(labels);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const StartupSettingsLogic::Row& row = rows[static_cast<size_t>(r)];
        for (int c = 0; c < grid_->columnCount(); ++c) grid_->setItem(r, c, new QTableWidgetItem);
        grid_->item(r, 0)->setData(kStartKeyRole, QString::fromStdString(row.key));
        grid_->item(r, 1)->setText(QString::fromStdString(row.title));
        if (row.markColumn >= 2 && row.markColumn < grid_->columnCount()) {
            QTableWidgetItem* mark = grid_->item(r, row.markColumn);
            mark->setData(Qt::DecorationRole, StartMarkPicture(row.on));
            mark->setData(kStartMarkRole, QString::fromLatin1(row.on ? StartupSettingsLogic::kOn
                                                                     : StartupSettingsLogic::kOff));
            mark->setTextAlignment(Qt::AlignCenter);
        }
    }
    if (logic_.SelectedRow() >= 1)
        grid_->selectRow(logic_.SelectedRow() - 1);
    else
        grid_->clearSelection();
    grid_->setUpdatesEnabled(true);
}

void Form_DefaultStartPage::FitColumns(bool scrollBar) {
    // Widths from the headings' own text widths; the key column has none.
    const QFontMetrics metrics(grid_->horizontalHeader()->font());
    int others = 0;
    const int last = grid_->columnCount() - 1;
    for (int c = 0; c <= last; ++c) {
        const QTableWidgetItem* heading = grid_->horizontalHeaderItem(c);
        const QString text = heading != nullptr ? heading->text() : QString();
        int width = text.isEmpty() ? 0 : metrics.horizontalAdvance(text) + 16;
        if (c == last && scrollBar) width += grid_->verticalScrollBar()->sizeHint().width();
        if (c != 1) {
            grid_->setColumnWidth(c, width);
            others += width;
        }
        grid_->setColumnHidden(c, c == 0);
    }
    grid_->setColumnWidth(1, std::max(80, grid_->viewport()->width() - others));
}

void Form_DefaultStartPage::ShowFrames() {
    using Frame = StartupSettingsLogic::Frame;
    const Frame shown = logic_.Shown();
    const int index = shown == Frame::Live         ? 0
                      : shown == Frame::Wall       ? 1
                      : shown == Frame::FullScreen ? 2
                                                   : -1;
    for (int i = 0; i < 3; ++i) {
        frames_[static_cast<size_t>(i)]->setVisible(i == index);
        frames_[static_cast<size_t>(i)]->setEnabled(i == index);
    }
    // The list ends above a shown frame, and covers the frames otherwise.
    const int bottom = index >= 0 ? kStartFrameTop - 4 : kStartFrameTop + kStartFrameHeight;
    grid_->setGeometry(kStartListLeft, listTop_, kStartListWidth, bottom - listTop_);
    grid_->raise();
    const int rowsHeight = grid_->horizontalHeader()->height() +
                           grid_->rowCount() * grid_->verticalHeader()->defaultSectionSize();
    FitColumns(rowsHeight > grid_->height());

    const auto& live = logic_.Live();
    StartShowOptions(startupSetting_, live.startupSetting);
    liveGroups_[0]->setEnabled(live.fixGroup.enabled);
    liveGroups_[1]->setEnabled(live.seqGroup.enabled);
    StartShowOptions(fixDisplay_, live.fixDisplay);
    StartShowChoices(fixLists_[0], live.splits);
    StartShowChoices(fixLists_[1], live.patterns);
    StartShowOptions(seqDisplay_, live.seqDisplay);
    for (size_t i = 0; i < 2; ++i) seqButtons_[i]->setEnabled(live.seqButtons[i].enabled);

    const auto& full = logic_.FullScreen();
    frames_[2]->setTitle(QString::fromStdString(full.caption));
    fsIndex_->setText(QString::number(full.index));
    StartShowOptions(fsModes_, full.modes);

    const auto& wall = logic_.Wall();
    StartShowChoices(wallItems_, wall.walls);
    StartShowOptions(wallSet_, wall.displaySet);
    wallGroups_[0]->setEnabled(wall.fixGroup.enabled);
    wallGroups_[1]->setEnabled(wall.seqGroup.enabled);
    StartShowOptions(wallFix_, wall.fixDisplay);
    StartShowChoices(wallLists_[0], wall.splits);
    StartShowChoices(wallLists_[1], wall.patterns);
    wallSeq_->setEnabled(wall.seqPattern.enabled);
    wallButton_->setEnabled(wall.seqButton.enabled);
}
