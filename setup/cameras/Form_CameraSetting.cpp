/*
 * Builds the camera settings window in code and keeps its widgets and the logic's view in step.
 * The constructor creates the widgets, hands the logic a set of callbacks, runs its load step and
 * only then connects the signals. The operator's input is written into the view, a click or a
 * choice calls a method of the logic, and ShowView copies the view back into the widgets. The flag
 * showing_ and blocked signals keep that copy from counting as input. Closing and destruction both
 * pass through Form_Unload, which acts once.
 */
#include "setup/cameras/Form_CameraSetting.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTableWidget>

#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "common/ui/RequestScope.h"
#include "setup/cameras/CameraSettingKeys.h"
#include "setup/recorders/Form_AddZelm.h"
#include "setup/recorders/Form_Search.h"
#include "setup/recorders/Form_SelectCH.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/Module_Wheel_Mouse.h"
#include "setup/ui/SetupDialog.h"

namespace {

using CameraSetting::Combo;
using SetupDialog::Rect;

constexpr int kWindowTwips[2] = {12600, 8265};
constexpr int kAliveBoundTickMs = 100;

QString CameraSettingText(const std::string& text) {
    return QString::fromStdString(text);
}

void Tag(QWidget* control, int32_t textNumber) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(textNumber));
}

void PointSize(QWidget* control, double points) {
    QFont font = control->font();
    font.setPointSizeF(points);
    control->setFont(font);
}

// A frame in the window's frame colours, its caption larger than its
// controls.
QGroupBox* CameraSettingFrame(QWidget* parent, const QRect& place) {
    auto* frame = new QGroupBox(parent);
    frame->setGeometry(place);
    // Without this a child widget does not paint its own background, and the Window colour set
    // below would not show.
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    pal.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40));
    frame->setPalette(pal);
    PointSize(frame, 11.25);
    return frame;
}

QLabel* CameraSettingLabel(QWidget* parent, const QRect& place) {
    auto* label = new QLabel(parent);
    label->setGeometry(place);
    PointSize(label, 9.75);
    return label;
}

QLineEdit* CameraSettingBox(QWidget* parent, const QRect& place, bool secret = false) {
    auto* box = new QLineEdit(parent);
    box->setGeometry(place);
    PointSize(box, 9.75);
    if (secret) box->setEchoMode(QLineEdit::Password);
    return box;
}

QComboBox* CameraSettingList(QWidget* parent, const QRect& place) {
    auto* list = new QComboBox(parent);
    list->setGeometry(place);
    PointSize(list, 9.75);
    return list;
}

QPushButton* CameraSettingButton(QWidget* parent, const QRect& place, int32_t textNumber) {
    auto* button = new QPushButton(parent);
    button->setGeometry(place);
    // Push buttons in a dialog start as auto-default, and Enter in a text box would then press one
    // of them.
    button->setAutoDefault(false);
    PointSize(button, 9.75);
    Tag(button, textNumber);
    return button;
}

void ShowText(QLineEdit* box, const CameraSetting::TextBox& model) {
    // setText moves the cursor to the end and drops the selection, so an unchanged text is left
    // alone and the operator keeps his place in the box.
    if (box->text().toStdString() != model.text) box->setText(CameraSettingText(model.text));
    box->setEnabled(model.enabled);
}

void ShowList(QComboBox* list, const Combo& model) {
    QStringList items;
    for (const std::string& item : model.items) items << CameraSettingText(item);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
    if (shown != items) {
        list->clear();
        list->addItems(items);
    }
    // Set after a rebuild as well: filling an empty combo box makes Qt select the first item,
    // while the model may want another one or none (-1).
    list->setCurrentIndex(model.selected);
    list->setEnabled(model.enabled);
}

// A detail list and its label at the tops their row gave them.
void ShowDetailRow(QComboBox* list, QLabel* label, const Combo& model, const CameraSetting::Label& place) {
    ShowList(list, model);
    // Only the top changes, as BuildWidgets fixed the columns. In row 1 the list sits at 740 twips
    // and its label at 793.
    list->move(list->x(), Module_PublicFunction::TwipsToPixels(model.topTwips));
    label->move(label->x(), Module_PublicFunction::TwipsToPixels(place.topTwips));
    list->setVisible(model.visible);
    label->setVisible(place.visible);
}

}  // namespace

Form_CameraSetting::Form_CameraSetting(QWidget* owner, bool bModify, Options options)
    : QDialog(owner), alive_(aliveSockets_) {
    SetupDialog::Prepare(this, kWindowTwips[0], kWindowTwips[1]);
    // Borderless, and not in the task bar.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("Form_CameraSetting"));
    // The check was constructed with the sockets; here the sockets get the check in return, before
    // a timer tick can use either.
    aliveSockets_.SetCheck(&alive_);
    aliveTimer_.setInterval(kAliveBoundTickMs);
    connect(&aliveTimer_, &QTimer::timeout, this, [this] {
        alive_.Timer_ChkWinsock();
        // The timer stops itself once nothing is pending; the aliveCheck callback below starts it
        // again.
        if (!alive_.Pending()) aliveTimer_.stop();
    });

    applyTimer_.setInterval(kAliveBoundTickMs);
    // logic_ is not set yet at this point. The timer is started from the click on Apply or Remove,
    // which is connected after logic_ has been created.
    connect(&applyTimer_, &QTimer::timeout, this, [this] {
        logic_->ApplyTick();
        if (!logic_->Applying()) applyTimer_.stop();
    });

    BuildWidgets();
    ChangeLanguage();
    scope_ = std::make_unique<RequestScope>(this, options.runner);
    runner_ = options.runner;

    CameraSettingLogic::Seams seams;
    seams.requests = scope_.get();
    seams.ask = [this](const std::string& text, const MsgBoxStyle& style, CameraSettingLogic::Answer then,
                       const std::string& caption) {
        FlowPrompts::Ask(this, text, style, std::move(then), caption);
    };
    seams.streams = options.streams;
    seams.aliveCheck = [this](int16_t index, const std::string& address, int32_t port,
                              const std::string& user, const std::string& password) {
        alive_.CheckaLive(index, address, port, user, password);
        if (alive_.Pending()) aliveTimer_.start();
    };
    // Measured in the fonts the language gave the grid.
    seams.gridWindow = GridSpecView::MeasuringWindow(grid_);
    seams.changed = [this] { ShowView(); };
    seams.resolve = options.resolve ? std::move(options.resolve) : Form_AddZelm::SystemResolver(this);
    seams.selectChannels = Form_SelectCH::OpenerOver(this, options.runner);
    seams.focusRecorderBox = [this](int16_t box) {
        if (box >= 0 && box < static_cast<int16_t>(textZelm_.size()))
            textZelm_[static_cast<std::size_t>(box)]->setFocus();
    };
    seams.focusCameraBox = [this](int16_t box) {
        if (box >= 0 && box < static_cast<int16_t>(txtCam_.size()))
            txtCam_[static_cast<std::size_t>(box)]->setFocus();
    };
    seams.removeZelm = std::move(options.removeZelm);
    seams.afterSave = std::move(options.afterSave);
    // The window deletes itself later, once closed.
    seams.close = [this](bool saved) { saved ? accept() : reject(); };
    logic_ = std::make_unique<CameraSettingLogic>(std::move(seams));
    logic_->View().grid = GridSpecView::NewSpec(grid_);
    logic_->Form_Load(bModify);
    // Connected after the load step, so signals that widgets send while the window is being set up
    // reach no handler.
    WireWidgets();
    ShowView();
}

Form_CameraSetting::~Form_CameraSetting() {
    // A window deleted without closing unloads as well.
    Form_Unload();
}

Form_CameraSetting* Form_CameraSetting::OpenModify(QWidget* setupWindow, int16_t slot, Options options) {
    auto* window = new Form_CameraSetting(setupWindow, true, options);
    // A slot that cannot be opened ends the window before it was ever shown, and the caller gets
    // nullptr instead of a window.
    if (!window->ModifyZelm(slot)) {
        delete window;
        return nullptr;
    }
    // open() makes the dialog modal to its parent window and returns at once; the outcome arrives
    // later through done().
    window->open();
    return window;
}

void Form_CameraSetting::BuildWidgets() {
    frame2_ = new QFrame(this);
    frame2_->setGeometry(Rect(0, 0, kWindowTwips[0], kWindowTwips[1]));

    // The recorder frame: a caption above each box.
    frame1_[0] = CameraSettingFrame(frame2_, Rect(240, 240, 3735, 6615));
    // Label numbers from top to bottom, with recorderTexts running parallel. A text number of 0
    // means no tag: ChangeLanguage sets the texts of labels 2 and 8 itself.
    const std::array<int, 6> recorderLabels = {2, 8, 3, 4, 5, 6};
    const std::array<int32_t, 6> recorderTexts = {0, 0, 550, 551, 465, 466};
    for (std::size_t k = 0; k < recorderLabels.size(); ++k) {
        // Six label and box pairs at a pitch of 720 twips: for k = 2 the label is at 1860 and its
        // box at 2130.
        const int top = 420 + 720 * static_cast<int>(k);
        QLabel* label = CameraSettingLabel(frame1_[0], Rect(240, top, 3255, 255));
        if (recorderTexts[k] != 0) Tag(label, recorderTexts[k]);
        label1_[static_cast<std::size_t>(recorderLabels[k])] = label;
        const QRect box = Rect(240, top + 270, 3255, 315);
        if (recorderLabels[k] == 8) {
            cmdZelmID_ = CameraSettingList(frame1_[0], box);
        } else {
            // Row 1 holds the slot list and uses up no text box, so the rows after it count one
            // less: row 2 is box 1, and row 5 is box 4, the password.
            const std::size_t i = k == 0 ? 0 : k - 1;
            textZelm_[i] = CameraSettingBox(frame1_[0], box, i == 4);
        }
    }
    cmdDetect_ = CameraSettingButton(frame1_[0], Rect(240, 5460, 1400, 375), 576);

    // The channel grid.
    frame1_[1] = CameraSettingFrame(frame2_, Rect(4080, 240, 7815, 3015));
    Tag(frame1_[1], 577);
    grid_ = new QTableWidget(frame1_[1]);
    grid_->setGeometry(Rect(120, 300, 7575, 2595));
    PointSize(grid_, 9.75);

    // The camera frame: the camera's settings on the left, its streams in
    // their own frame on the right, the camera buttons below.
    frmCamera_ = CameraSettingFrame(frame2_, Rect(4080, 3360, 7815, 4215));
    Tag(frmCamera_, 585);
    struct CameraRow {
        int label;
        int32_t text;
    };
    // Rows from top to bottom, each with its label's index in lbCam_ and its text number. The
    // index does not follow the row: row 1 uses label 2 and row 2 uses label 1.
    const std::array<CameraRow, 7> cameraRows = {
        {{0, 586}, {2, 579}, {1, 587}, {3, 551}, {5, 465}, {6, 466}, {4, 365}}};
    for (std::size_t k = 0; k < cameraRows.size(); ++k) {
        const int top = 360 + 380 * static_cast<int>(k);
        QLabel* label = CameraSettingLabel(frmCamera_, Rect(120, top + 53, 1400, 255));
        Tag(label, cameraRows[k].text);
        lbCam_[static_cast<std::size_t>(cameraRows[k].label)] = label;
        const QRect box = Rect(1560, top, 1740, 315);
        // Row 0 is the channel number, which is shown but cannot be edited, and row 6 the power
        // list. Rows 1 to 5 are boxes 0 to 4, with the password in row 5.
        if (k == 0) {
            lbCamNo_ = CameraSettingLabel(frmCamera_, Rect(1560, top, 600, 315));
            lbCamNo_->setFrameShape(QFrame::Box);
            lbCamNo_->setAlignment(Qt::AlignCenter);
        } else if (k == 6) {
            cmbPower_ = CameraSettingList(frmCamera_, box);
        } else {
            txtCam_[k - 1] = CameraSettingBox(frmCamera_, box, k == 5);
        }
    }
    camBrandID_ = new QLineEdit(frmCamera_);
    camBrandID_->hide();

    // The stream frame: the video id, format and resolution on the left,
    // each under its caption; on the right the detail rows, which the
    // display moves and shows. Its columns hold a resolution of 1920x1080,
    // the German captions of the detail rows and a bit rate of "2048k".
    frame3_ = CameraSettingFrame(frmCamera_, Rect(3420, 240, 4335, 2520));
    Tag(frame3_, 588);
    const std::array<CameraRow, 3> streamRows = {{{8, 758}, {9, 581}, {10, 582}}};
    std::array<QComboBox*, 3> streamLists{};
    for (std::size_t k = 0; k < streamRows.size(); ++k) {
        const int top = 300 + 660 * static_cast<int>(k);
        QLabel* label = CameraSettingLabel(frame3_, Rect(120, top, 1515, 255));
        Tag(label, streamRows[k].text);
        lbCam_[static_cast<std::size_t>(streamRows[k].label)] = label;
        streamLists[k] = CameraSettingList(frame3_, Rect(120, top + 255, 1515, 315));
    }
    cmbVideoID_ = streamLists[0];
    cmbFormat_ = streamLists[1];
    cmbResolution_ = streamLists[2];
    const std::array<int32_t, 4> detailTexts = {614, 602, 600, 601};
    for (std::size_t n = 0; n < detailTexts.size(); ++n) {
        const int r = static_cast<int>(n);
        // Start positions only: pair n sits in row n until ShowDetailRow moves it to the top the
        // view gives it.
        QLabel* label = CameraSettingLabel(frame3_, Rect(1695, CameraSetting::DetailLabelTop(r), 1455, 255));
        Tag(label, detailTexts[n]);
        lbCam_[11 + n] = label;
        cmbCameraDetail_[n] =
            CameraSettingList(frame3_, Rect(3195, CameraSetting::DetailRowTop(r), 1035, 315));
    }

    cmdSearchCam_ = CameraSettingButton(frmCamera_, Rect(120, 3480, 1300, 375), 170);
    cmdDetectCam_ = CameraSettingButton(frmCamera_, Rect(1500, 3480, 1300, 375), 576);
    cmbeditCam_[0] = CameraSettingButton(frmCamera_, Rect(4080, 3480, 1300, 375), 591);
    cmbeditCam_[1] = CameraSettingButton(frmCamera_, Rect(5460, 3480, 1300, 375), 592);

    cmdSave_[0] = CameraSettingButton(frame2_, Rect(360, 7080, 1600, 375), 317);
    cmdSave_[1] = CameraSettingButton(frame2_, Rect(2040, 7080, 1600, 375), 475);

    textZelm_[0]->setMaxLength(CameraSetting::kRecorderBoxMaxLength);
    for (int i : {2, 3, 4})
        textZelm_[static_cast<std::size_t>(i)]->setMaxLength(CameraSetting::kRecorderBoxMaxLength);
    txtCam_[0]->setMaxLength(CameraSetting::kCameraNameMaxLength);
    txtCam_[2]->setMaxLength(CameraSetting::kCameraPortMaxLength);
    for (QLineEdit* box : textZelm_) box->installEventFilter(this);
    for (QLineEdit* box : txtCam_) box->installEventFilter(this);
    // The wheel moves the grid by rows while the pointer is over it.
    Module_Wheel_Mouse::HookMouseWheel(grid_);
}

void Form_CameraSetting::WireWidgets() {
    // Table rows count from 0 and the view's grid rows from 1, since its row 0 is the header.
    // Clearing pressing_ here lets a drag that follows move the choice through currentCellChanged.
    connect(grid_, &QTableWidget::cellPressed, this, [this](int row, int) {
        pressing_ = false;
        logic_->Grid_Zelm_SubCh_MouseDown(row + 1);
        ShowView();
    });
    // The keys move the grid's highlight: the camera frame, Apply and Remove
    // go with it. A press chooses its row itself, once.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (!pressing_) FollowCurrentRow();
    });
    // A table's mouse events go to its viewport, so a filter on the table itself would miss them.
    grid_->viewport()->installEventFilter(this);
    // ShowView does not block the signals of the text boxes; showing_ is what keeps its own fills
    // from being written back into the view.
    for (std::size_t i = 0; i < textZelm_.size(); ++i)
        connect(textZelm_[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (!showing_) logic_->View().TextZelm[i].text = text.toStdString();
        });
    for (std::size_t i = 0; i < txtCam_.size(); ++i)
        connect(txtCam_[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (!showing_) logic_->View().txtCam[i].text = text.toStdString();
        });
    connect(camBrandID_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!showing_) logic_->View().CamBrandID = text.toStdString();
    });
    // The operator's choice of a list is kept in the view.
    connect(cmbPower_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!showing_) logic_->View().CmbPower.selected = index;
    });
    // A choice in a stream list recomputes what depends on it in one call
    // of the logic, and the widgets show the result; ShowView blocks their
    // signals, so the program's own fills start no choice.
    using View = CameraSetting::CameraSettingView;
    // Connects one list to its model in the view and to its click method, both passed as member
    // pointers. The new index is stored before the call because the method takes no argument and
    // has to find the choice in the view.
    const auto streamChoice = [this](QComboBox* list, Combo View::*model,
                                     void (CameraSettingLogic::*click)()) {
        connect(list, &QComboBox::currentIndexChanged, this, [this, model, click](int index) {
            if (showing_) return;
            (logic_->View().*model).selected = index;
            (logic_.get()->*click)();
            ShowView();
        });
    };
    streamChoice(cmbVideoID_, &View::Cmb_VideoID, &CameraSettingLogic::Cmb_VideoID_Click);
    streamChoice(cmbFormat_, &View::cmbFormat, &CameraSettingLogic::cmbFormat_Click);
    streamChoice(cmbResolution_, &View::cmbResolution, &CameraSettingLogic::cmbResolution_Click);
    // The detail lists share one click method that takes their number, 0 to 3, so streamChoice
    // does not fit them.
    for (std::size_t n = 0; n < cmbCameraDetail_.size(); ++n)
        connect(cmbCameraDetail_[n], &QComboBox::currentIndexChanged, this, [this, n](int index) {
            if (showing_) return;
            logic_->View().cmbCameraDetail[n].selected = index;
            logic_->cmbCameraDetail_Click(static_cast<int16_t>(n));
            ShowView();
        });
    // Detect and Save run the recorder's flows; Cancel leaves the slot as it was.
    connect(cmdDetect_, &QPushButton::clicked, this, [this] {
        logic_->Cmd_Detect_Click();
        ShowView();
    });
    // 0 is Apply, 1 is Remove. Work that goes on after the click is carried forward by ApplyTick,
    // so the timer runs only when the logic reports that it is applying.
    for (int16_t i = 0; i < 2; ++i)
        connect(cmbeditCam_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] {
            logic_->cmbeditCam_Click(i);
            if (logic_->Applying()) applyTimer_.start();
            ShowView();
        });
    connect(cmdDetectCam_, &QPushButton::clicked, this, [this] {
        logic_->cmdDetectCam_Click();
        ShowView();
    });
    // 0 is Save, 1 is Cancel. The click can close the window through the close callback, and
    // ShowView still runs after it, so neither the window nor the logic may be deleted within the
    // click.
    for (int16_t i = 0; i < 2; ++i)
        connect(cmdSave_[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] {
            logic_->Cmd_Save_Click(i);
            ShowView();
        });
    connect(cmdSearchCam_, &QPushButton::clicked, this, &Form_CameraSetting::Cmd_SearchCam_Click);
}

// Reuses the search window that is already there; a new one is made only when the pointer is empty
// or holds another type.
void Form_CameraSetting::Cmd_SearchCam_Click() {
    auto* search = qobject_cast<Form_Search*>(searchWindow_.data());
    if (search == nullptr) {
        Form_Search::Hooks hooks;
        // Reads the view at the time of the call, so the search gets what the recorder boxes hold
        // then, even if it is not saved. The device type comes from the working record.
        hooks.recorder = [this] {
            const CameraSetting::CameraSettingView& v = logic_->View();
            return SearchLogic::Recorder{v.TextZelm[1].text, v.TextZelm[2].text, v.TextZelm[3].text,
                                         v.TextZelm[4].text, g_ZelmInfoTmp.sZelm_DeviceType};
        };
        hooks.picked = [this](const SearchLogic::Camera& camera) {
            TakeFoundCamera(camera.ip, camera.httpPort, camera.brand);
        };
        search = new Form_Search(this, std::move(hooks), runner_);
        AdoptSearchWindow(search);
    }
    search->Show();
}

// Puts the found camera's address, port and brand into the view alone; the working record is not
// touched here. The camera's name, user and password stay as they are.
void Form_CameraSetting::TakeFoundCamera(const std::string& ip, const std::string& httpPort,
                                         const std::string& brand) {
    CameraSetting::CameraSettingView& v = logic_->View();
    v.txtCam[1].text = ip;
    v.txtCam[2].text = httpPort;
    v.CamBrandID = brand;
    ShowView();
}

bool Form_CameraSetting::ModifyZelm(int16_t iIndex) {
    const bool opened = logic_->ModifyZelm(iIndex);
    ShowView();
    return opened;
}

// UiLanguage goes over the window first; the four texts after it carry no tag and are fetched by
// function. Nothing here uses logic_, as the constructor calls this before creating it.
void Form_CameraSetting::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
    frame1_[0]->setTitle(CameraSettingText(CameraSetting::RecorderFrameCaption()));
    label1_[2]->setText(CameraSettingText(CameraSetting::RecorderNameCaption()));
    label1_[8]->setText(CameraSettingText(CameraSetting::RecorderSlotCaption()));
    setWindowTitle(CameraSettingText(CameraSetting::WindowCaption()));
}

void Form_CameraSetting::ShowView() {
    const CameraSetting::CameraSettingView& v = logic_->View();
    showing_ = true;
    // The grid and the lists stay silent until the function returns and the blockers are
    // destroyed. This stops only the signals these widgets send themselves; the table's model
    // still reports to its view, so new rows are painted.
    const std::vector<QWidget*> quiet = {
        grid_,          cmdZelmID_,          cmbPower_,           cmbVideoID_,         cmbFormat_,
        cmbResolution_, cmbCameraDetail_[0], cmbCameraDetail_[1], cmbCameraDetail_[2], cmbCameraDetail_[3]};
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget* w : quiet) blockers.push_back(std::make_unique<QSignalBlocker>(w));

    for (std::size_t i = 0; i < textZelm_.size(); ++i) ShowText(textZelm_[i], v.TextZelm[i]);
    ShowList(cmdZelmID_, v.Cmd_ZelmID);
    cmdDetect_->setEnabled(v.Cmd_DetectEnabled);

    frame1_[1]->setEnabled(v.Frame1_1Enabled);
    // The rows are drawn again only for a new revision, so a change to the grid that leaves
    // gridRevision alone would not appear.
    if (shownGridRevision_ != v.gridRevision) {
        GridSpecView::DrawGrid(grid_, v.grid);
        shownGridRevision_ = v.gridRevision;
    }
    // selectedRow 1 is table row 0; 0 or a number beyond the last row clears the highlight.
    if (v.selectedRow > 0 && v.selectedRow <= grid_->rowCount())
        grid_->selectRow(v.selectedRow - 1);
    else
        grid_->clearSelection();

    frmCamera_->setEnabled(v.frmCameraEnabled);
    frame3_->setEnabled(v.Frame3Enabled);
    lbCamNo_->setText(CameraSettingText(v.lbCamNo));
    for (std::size_t i = 0; i < txtCam_.size(); ++i) ShowText(txtCam_[i], v.txtCam[i]);
    if (camBrandID_->text().toStdString() != v.CamBrandID)
        camBrandID_->setText(CameraSettingText(v.CamBrandID));
    ShowList(cmbPower_, v.CmbPower);
    ShowList(cmbVideoID_, v.Cmb_VideoID);
    ShowList(cmbFormat_, v.cmbFormat);
    ShowList(cmbResolution_, v.cmbResolution);
    for (std::size_t n = 0; n < cmbCameraDetail_.size(); ++n)
        ShowDetailRow(cmbCameraDetail_[n], lbCam_[11 + n], v.cmbCameraDetail[n], v.lbCamDetail[n]);
    cmdSearchCam_->setEnabled(v.Cmd_SearchCamEnabled);
    cmdDetectCam_->setEnabled(v.cmdDetectCamEnabled);
    for (std::size_t i = 0; i < 2; ++i) {
        cmbeditCam_[i]->setEnabled(v.cmbeditCamEnabled[i]);
        cmdSave_[i]->setEnabled(v.Cmd_SaveEnabled[i]);
    }
    // Must stay the last step: up to here the textChanged handlers ignore what the fills send. A
    // return before this line would leave later input ignored as well.
    showing_ = false;
}

void Form_CameraSetting::FollowCurrentRow() {
    // currentRow is -1 without a current cell, which gives 0 and ends the call. A row already
    // chosen is not chosen again, so the release after a plain click changes nothing.
    const int row = grid_->currentRow() + 1;
    if (row < 1 || row == logic_->View().selectedRow) return;
    logic_->Grid_Zelm_SubCh_MouseDown(row);
    ShowView();
}

// Watches the grid's viewport for the mouse button and the text boxes for focus and keys.
// Returning true swallows an event; the others go on to the base class.
bool Form_CameraSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The filter runs before the table handles the press, so the currentCellChanged that
            // follows finds pressing_ set and leaves the row to cellPressed.
            pressing_ = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A drag with the button held moved the highlight.
            pressing_ = false;
            FollowCurrentRow();
        }
        return QDialog::eventFilter(watched, event);
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box == nullptr) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // The whole text, once the click that gave the focus is through.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        char32_t ch = 0;
        // Backspace is recognised by its key rather than by the text of the event, so the filter
        // gets one fixed code for it.
        if (key->key() == Qt::Key_Backspace) {
            ch = KeyFilter::kBackspace;
        } else if (!key->text().isEmpty()) {
            ch = key->text().toUcs4().value(0);
        } else {
            return QDialog::eventFilter(watched, event);  // no character: the cursor keys, Delete
        }
        const auto camera = std::find(txtCam_.begin(), txtCam_.end(), box);
        const auto recorder = std::find(textZelm_.begin(), textZelm_.end(), box);
        KeyFilter::Box which;
        if (camera != txtCam_.end())
            which = KeyFilter::txtCam(static_cast<int16_t>(camera - txtCam_.begin()));
        else if (recorder != textZelm_.end())
            which = KeyFilter::TextZelm(static_cast<int16_t>(recorder - textZelm_.begin()));
        else
            return QDialog::eventFilter(watched, event);
        // The rule gets the text as it stands before the key; returning true drops the key.
        if (!KeyFilter::accept(which, box->text().toStdString(), ch)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Form_CameraSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // In the middle of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form_CameraSetting::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // Borderless: a frame of its own.
    Module_PublicFunction::PaintPanelBackground(this);
}

// accept() and reject(), and with them Escape, end here. Unloading first means that Unloaded is
// sent before the dialog hides and reports that it has finished.
void Form_CameraSetting::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void Form_CameraSetting::Form_Unload() {
    // A closed window comes here from done() and again from its destructor; the flag makes the
    // second call do nothing.
    if (unloaded_) return;
    unloaded_ = true;
    // grid_ still exists here, even on the way through the destructor: Qt deletes child widgets
    // only after this class's destructor body has run.
    Module_Wheel_Mouse::UnhookMouseWheel(grid_);
    if (searchWindow_) searchWindow_->close();
    aliveTimer_.stop();
    emit Unloaded();
}
