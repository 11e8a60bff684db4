#include "setup/detect/Form_DetectionEditor.h"

#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "display/PellionCtrl.h"
#include "display/RegionText.h"
#include "setup/detect/Form_DetectionPage.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupDialog.h"
#include "streaming/Dravik.h"
#include "streaming/DravikControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace {

using Module_PublicFunction::GetLangText;
using Region = DetectionEditorLogic::Region;
using SetupDialog::Rect;

constexpr int32_t kEditorTwipsPerPixel = 15;
const QColor kEditorHighlight(49, 106, 197);

void EditorTag(QObject* control, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(text));
}

int EditorButton(Qt::MouseButton b) {
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

int EditorFields(int kind) {
    return kind == DetectionEditorLogic::kKindTripwire ? 5 : 4;
}

std::string EditorCell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed().toStdString() : std::string();
}

int EditorNumber(const std::string& text) {
    try {
        return text.empty() ? -1 : std::stoi(text);
    } catch (...) {
        return -1;
    }
}

}  // namespace

// The motion picture: the tile's latest picture with the selected cells
// marked (outline and diagonals) and the drag's rubber band; its mouse in
// twips to the logic.
class Form_DetectionEditor::Picture final : public QWidget {
public:
    Picture(Form_DetectionEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
        setObjectName(QStringLiteral("PictureImgEvent"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Draw(QPainter& p) const {
        p.fillRect(rect(), Qt::black);
        if (!editor_.frame_.isNull()) p.drawImage(0, 0, editor_.frame_);
        const DetectionEditorLogic::View& v = editor_.logic_->Show();
        const double px = 1.0 / kEditorTwipsPerPixel;
        if (v.cellWidth > 0 && v.cellHeight > 0) {
            p.setPen(QPen(QColor(0, 255, 0), 1));
            for (int r = 0; r < v.rows; ++r)
                for (int c = 0; c < v.cols; ++c) {
                    const size_t at =
                        static_cast<size_t>(r) * static_cast<size_t>(v.cols) + static_cast<size_t>(c);
                    if (at >= v.cells.size() || v.cells[at] != '1') continue;
                    const QRectF cell(c * v.cellWidth * px, r * v.cellHeight * px, v.cellWidth * px,
                                      v.cellHeight * px);
                    p.drawRect(cell);
                    p.drawLine(cell.topLeft(), cell.bottomRight());
                    p.drawLine(cell.topRight(), cell.bottomLeft());
                }
        }
        if (v.band) {
            p.setPen(QPen(Qt::red, 3));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(v.bandLeft * px, v.bandTop * px, v.bandWidth * px, v.bandHeight * px));
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Draw(p);
    }
    void mousePressEvent(QMouseEvent* e) override {
        editor_.logic_->PictureImgEvent_MouseDown(EditorButton(e->button()), Twips(e->position().x()),
                                                  Twips(e->position().y()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        editor_.logic_->PictureImgEvent_MouseMove((e->buttons() & Qt::LeftButton) ? 1 : 0,
                                                  Twips(e->position().x()), Twips(e->position().y()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        editor_.logic_->PictureImgEvent_MouseUp(EditorButton(e->button()), Twips(e->position().x()),
                                                Twips(e->position().y()));
    }

private:
    static double Twips(double pixels) { return pixels * kEditorTwipsPerPixel; }
    Form_DetectionEditor& editor_;
};

Form_DetectionEditor::Form_DetectionEditor(Form_DetectionPage& page,
                                           std::function<dravik::DravikControl*()> dravik)
    : QObject(&page), page_(page), dravik_(std::move(dravik)) {
    Build();
    DetectionEditorLogic::Seams s;
    s.requests = &page_.requests_;
    s.disconnectVideo = [this] {
        if (dravik::DravikControl* d = Dravik()) d->DisconnectVideo(tile_);
    };
    s.cleanVideo = [this] {
        tile_->CleanVideo();
        frame_ = QImage();
    };
    s.connectVideo = [this](const ZelmInfo& z, int16_t ch) {
        dravik::DravikControl* d = Dravik();
        if (d == nullptr) return;
        d->ConnectVideo(1, tile_, QString::fromStdString(z.sZelm_IP), z.iZelm_HttpPort, z.iZelm_VideoPort,
                        QString::fromStdString(z.sZelm_UserName), QString::fromStdString(z.sZelm_Password),
                        z.iSub_ChannelID[static_cast<size_t>(ch)], 0, 0);
    };
    s.pictureSize = [this] {
        dravik::DravikControl* d = Dravik();
        return d ? std::pair<int, int>{d->VideoWidth(tile_), d->VideoHeight(tile_)}
                 : std::pair<int, int>{0, 0};
    };
    s.motionGrid = [this](int width, int height) {
        dravik::DravikControl* d = Dravik();
        if (d == nullptr) return std::pair<int, int>{-1, -1};
        const int rows = d->MotionRows(width, height);
        return std::pair<int, int>{d->MotionColumns(width, height), rows};
    };
    s.showRegions = [this](int kind, const std::vector<Region>& regions) {
        QString text;
        for (const Region& r : regions)
            pellion::AppendRegionGroup(text, {r.left, r.top, r.right, r.bottom, r.direction},
                                       EditorFields(kind));
        tile_->SetIM_ROI_String(kind, text);
    };
    s.tileRegions = [this](int kind) -> std::optional<std::vector<Region>> {
        const QString text = tile_->GetIM_ROI_String(kind);
        const std::vector<pellion::RegionGroup> groups = pellion::ParseRegionGroups(text, EditorFields(kind));
        // Every group the text holds must read, or none is taken.
        if (static_cast<qsizetype>(groups.size()) != text.count(QStringLiteral("),"))) return std::nullopt;
        std::vector<Region> out;
        for (const pellion::RegionGroup& g : groups) out.push_back({g[0], g[1], g[2], g[3], g[4]});
        return out;
    };
    s.redrawList = [this] {
        page_.ShowLists();
        Highlight();
    };
    s.inform = [this](const std::string& text) {
        FlowPrompts::Ask(&page_.window_, text, g_MsgBoxInfoStyle, [](Module_PublicFunction::MsgBoxResult) {});
    };
    s.changed = [this] { Apply(); };
    logic_ = std::make_unique<DetectionEditorLogic>(std::move(s));

    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, [this] { logic_->Tick(); });
    tick_.start();
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
    FillLists();
    Apply();
}

Form_DetectionEditor::~Form_DetectionEditor() {
    tick_.stop();
    refresh_.stop();
    if (dravik::DravikControl* d = Dravik()) d->DisconnectVideo(tile_);
}

dravik::DravikControl* Form_DetectionEditor::Dravik() const {
    if (dravik_) return dravik_();
    Form_COM* com = Form_COM::Existing();
    RealComponents* real = com != nullptr ? com->Real() : nullptr;
    return real != nullptr ? &real->Dravik() : nullptr;
}

void Form_DetectionEditor::Build() {
    QWidget* frame = &page_;
    mode_ = new QComboBox(frame);
    mode_->setObjectName(QStringLiteral("Cmb_IntelligentMode"));
    mode_->setGeometry(Rect(3080, 3300, 2400, 315));
    enable_ = new QCheckBox(frame);
    enable_->setObjectName(QStringLiteral("Chk_IntelligentEnable"));
    enable_->setGeometry(Rect(5600, 3300, 1400, 315));
    EditorTag(enable_, 678);
    sensitivity_ = new QComboBox(frame);
    sensitivity_->setObjectName(QStringLiteral("Cmb_Sen"));
    sensitivity_->setGeometry(Rect(7100, 3300, 1400, 315));

    const QRect place =
        Rect(3080, 3700, DetectionEditorLogic::kPictureWidthTwips, DetectionEditorLogic::kPictureHeightTwips);
    picture_ = new Picture(*this, frame);
    picture_->setGeometry(place.x(), place.y(), kPictureWidth, kPictureHeight);
    tile_ = new pellion::CPellionCtrl(frame);
    tile_->setObjectName(QStringLiteral("Video_Intelligent"));
    tile_->setGeometry(place.x(), place.y(), kPictureWidth, kPictureHeight);

    const std::array<int32_t, 2> texts{405, 406};
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i] = new QPushButton(frame);
        buttons_[i]->setObjectName(QStringLiteral("cmdROI(%1)").arg(i));
        buttons_[i]->setGeometry(Rect(8500, 3700 + 500 * static_cast<int>(i), 1360, 400));
        EditorTag(buttons_[i], texts[i]);
        connect(buttons_[i], &QPushButton::clicked, this,
                [this, i] { logic_->cmdROI_Click(static_cast<int>(i)); });
    }
    submit_ = new QPushButton(frame);
    submit_->setObjectName(QStringLiteral("Cmd_SetEvent"));
    submit_->setGeometry(Rect(8500, 7100, 1360, 400));
    EditorTag(submit_, 396);

    connect(mode_, &QComboBox::activated, this, [this](int i) { logic_->Cmb_IntelligentMode_Click(i); });
    connect(enable_, &QCheckBox::clicked, this, [this](bool on) { logic_->Chk_IntelligentEnable_Click(on); });
    connect(sensitivity_, &QComboBox::activated, this, [this](int i) { logic_->Cmb_Sen_Click(i); });
    connect(submit_, &QPushButton::clicked, this, [this] { logic_->Cmd_SetEvent_Click(); });
    connect(tile_, &pellion::CPellionCtrl::MouseUp, this,
            [this](short, short, int, int) { logic_->Video_Intelligent_MouseUp(); });
}

void Form_DetectionEditor::FillLists() {
    const auto fill = [](QComboBox* combo, std::initializer_list<int32_t> texts) {
        const int chosen = combo->currentIndex();
        const QSignalBlocker quiet(combo);
        combo->clear();
        for (int32_t t : texts) combo->addItem(QString::fromStdString(GetLangText(t)));
        combo->setCurrentIndex(chosen);
    };
    fill(mode_, {191, 677, 675, 676});
    fill(sensitivity_, {409, 408, 407});
    enable_->setText(QString::fromStdString(GetLangText(678)));
    buttons_[0]->setText(QString::fromStdString(GetLangText(405)));
    buttons_[1]->setText(QString::fromStdString(GetLangText(406)));
    submit_->setText(QString::fromStdString(GetLangText(396)));
}

void Form_DetectionEditor::Open() {
    FillLists();
    logic_->Reset();
}

void Form_DetectionEditor::RowDoubleClicked(int row) {
    const QTableWidget* list = page_.Grid_MDList();
    std::optional<std::pair<int16_t, int16_t>> channel;
    if (!EditorCell(list, row, 0).empty()) {
        const int rec = EditorNumber(EditorCell(list, row, 1)), ch = EditorNumber(EditorCell(list, row, 2));
        if (rec >= 1 && rec <= Module_DB_Access::kMaxZelm && ch >= 1 && ch <= Module_DB_Access::kMaxChannel)
            channel = std::make_pair(static_cast<int16_t>(rec - 1), static_cast<int16_t>(ch - 1));
    }
    logic_->Grid_MDList_DblClick(channel);
    Highlight();
}

void Form_DetectionEditor::Highlight() {
    QTableWidget* list = page_.Grid_MDList();
    const int32_t selected = logic_->SelectedChannel();
    if (selected < 0) return;
    const int rec = selected / Module_DB_Access::kMaxChannel + 1,
              ch = selected % Module_DB_Access::kMaxChannel + 1;
    for (int r = 0; r < list->rowCount(); ++r) {
        if (EditorCell(list, r, 0).empty() || EditorNumber(EditorCell(list, r, 1)) != rec ||
            EditorNumber(EditorCell(list, r, 2)) != ch)
            continue;
        for (int c = 1; c < list->columnCount(); ++c)
            if (QTableWidgetItem* item = list->item(r, c)) item->setBackground(kEditorHighlight);
        return;
    }
}

void Form_DetectionEditor::Apply() {
    const DetectionEditorLogic::View& v = logic_->Show();
    {
        const QSignalBlocker a(mode_), b(enable_), c(sensitivity_);
        mode_->setCurrentIndex(v.mode);
        enable_->setChecked(v.enableChecked);
        sensitivity_->setCurrentIndex(v.sensitivity);
    }
    mode_->setEnabled(v.modeEnabled);
    enable_->setEnabled(v.enableEnabled);
    sensitivity_->setEnabled(v.sensitivityEnabled);
    submit_->setEnabled(v.submitEnabled);
    buttons_[0]->setEnabled(v.clearEnabled);
    buttons_[1]->setEnabled(v.selectEnabled);
    picture_->setVisible(v.pictureShown);
    tile_->setVisible(!v.pictureShown);
    if (v.settingType != tileType_) {
        tileType_ = v.settingType;
        tile_->SetlIMSettingType(v.settingType);
    }
    picture_->setCursor(v.waiting ? Qt::WaitCursor : Qt::CrossCursor);
    if (logic_->Refreshing() && !refresh_.isActive()) {
        Refresh();
        refresh_.start();
    } else if (!logic_->Refreshing()) {
        refresh_.stop();
    }
    picture_->update();
}

void Form_DetectionEditor::Refresh() {
    if (!logic_->Refreshing()) return;
    dravik::DravikControl* d = Dravik();
    if (d == nullptr) return;
    QImage next(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    next.fill(Qt::black);
    // A failed draw keeps the previous picture.
    if (d->DrawVideoImage(tile_, &next, kPictureWidth, kPictureHeight) != 0) frame_ = std::move(next);
    picture_->update();
}

QWidget* Form_DetectionEditor::PictureImgEvent() const {
    return picture_;
}

QImage Form_DetectionEditor::Grab() const {
    QImage out(picture_->size(), QImage::Format_RGB32);
    QPainter p(&out);
    picture_->Draw(p);
    return out;
}
