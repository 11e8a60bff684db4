#include "setup/ptz/Form_PresetTourTab.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/RequestScope.h"
#include "setup/shell/Form_Initial.h"

namespace {

void TourTag(QObject* control, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(text));
}

// A combo's or list's texts, replaced only when they changed (so the
// operator's scroll position stays).
QStringList TourTexts(const std::vector<PresetTourLogic::Item>& items) {
    QStringList texts;
    for (const auto& item : items) texts << QString::fromStdString(item.text);
    return texts;
}

QStringList TourTexts(const std::vector<std::string>& entries) {
    QStringList texts;
    for (const std::string& entry : entries) texts << QString::fromStdString(entry);
    return texts;
}

void TourCombo(QComboBox* combo, const QStringList& texts, int chosen) {
    QStringList now;
    for (int i = 0; i < combo->count(); ++i) now << combo->itemText(i);
    if (now != texts) {
        combo->clear();
        combo->addItems(texts);
    }
    combo->setCurrentIndex(chosen);
}

void TourList(QListWidget* list, const QStringList& texts, int chosen) {
    QStringList now;
    for (int i = 0; i < list->count(); ++i) now << list->item(i)->text();
    if (now != texts) {
        list->clear();
        list->addItems(texts);
    }
    list->setCurrentRow(chosen);
    if (chosen < 0) list->clearSelection();
}

QPushButton* TourButton(QWidget* parent, const QString& name, const QString& mark, const QRect& place) {
    auto* b = new QPushButton(mark, parent);
    b->setObjectName(name);
    b->setGeometry(place);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

Form_PresetTourTab::Form_PresetTourTab(QWidget* tab, Form_Initial& window, DeviceRequestRunner* runner)
    : QObject(tab), m_tab(tab), m_window(window) {
    setObjectName(QStringLiteral("PresetTourTab"));
    Build();
    m_requests = std::make_unique<LazyRequestScope>(m_tab, runner);
    PresetTourLogic::Seams seams;
    seams.requests = m_requests.get();
    seams.inform = [this](const std::string& text) {
        FlowPrompts::Ask(&m_window, text, g_MsgBoxInfoStyle, {});
    };
    seams.changed = [this] { Refresh(); };
    m_logic = std::make_unique<PresetTourLogic>(std::move(seams));
    Refresh();
}

Form_PresetTourTab::~Form_PresetTourTab() = default;

RequestScope& Form_PresetTourTab::Scope() {
    return m_requests->Scope();
}

QPushButton* Form_PresetTourTab::Cmd_SEQVorn(int index) const {
    return index == 0 || index == 1 ? m_vorn[static_cast<std::size_t>(index)] : nullptr;
}

QPushButton* Form_PresetTourTab::Cmd_SeqSort(int index) const {
    return index == 0 || index == 1 ? m_sort[static_cast<std::size_t>(index)] : nullptr;
}

QPushButton* Form_PresetTourTab::Cmd_SeqSubmit(int index) const {
    return index == 0 || index == 1 ? m_submit[static_cast<std::size_t>(index)] : nullptr;
}

// ---------------------------------------------------------------- building

void Form_PresetTourTab::Build() {
    // LbPTZSeq: the recorder and camera choices, the two lists and the dwell.
    const struct {
        int32_t text;
        QRect place;
    } labels[] = {
        {201, {10, 6, 50, 22}},    {202, {300, 6, 40, 22}},   {390, {10, 40, 220, 20}},
        {520, {330, 40, 220, 20}}, {521, {10, 318, 110, 22}}, {116, {210, 318, 60, 22}},
    };
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(m_tab);
        label->setObjectName(QStringLiteral("LbPTZSeq(%1)").arg(i));
        label->setGeometry(labels[i].place);
        TourTag(label, labels[i].text);
    }
    m_recorders = new QComboBox(m_tab);
    m_recorders->setObjectName(QStringLiteral("Cmb_SeqZelm"));
    m_recorders->setGeometry(60, 4, 220, 24);
    connect(m_recorders, &QComboBox::activated, this, [this](int i) { m_logic->Cmb_SeqZelm_Click(i); });
    m_cameras = new QComboBox(m_tab);
    m_cameras->setObjectName(QStringLiteral("Cmb_SeqCamera"));
    m_cameras->setGeometry(340, 4, 220, 24);
    connect(m_cameras, &QComboBox::activated, this, [this](int i) { m_logic->Cmb_SeqCamera_Click(i); });

    m_edit = new QGroupBox(m_tab);
    m_edit->setObjectName(QStringLiteral("Frame_SEQEdit"));
    m_edit->setGeometry(0, 60, 600, 290);
    m_edit->setFlat(true);
    m_presets = new QListWidget(m_edit);
    m_presets->setObjectName(QStringLiteral("List_Preset"));
    m_presets->setGeometry(10, 4, 220, 240);
    m_steps = new QListWidget(m_edit);
    m_steps->setObjectName(QStringLiteral("List_Seq"));
    m_steps->setGeometry(330, 4, 220, 240);
    m_vorn[0] =
        TourButton(m_edit, QStringLiteral("Cmd_SEQVorn(0)"), QStringLiteral("\u25B6"), {250, 80, 60, 28});
    m_vorn[1] =
        TourButton(m_edit, QStringLiteral("Cmd_SEQVorn(1)"), QStringLiteral("\u25C0"), {250, 130, 60, 28});
    m_sort[0] =
        TourButton(m_edit, QStringLiteral("Cmd_SeqSort(0)"), QStringLiteral("\u25B2"), {560, 80, 34, 28});
    m_sort[1] =
        TourButton(m_edit, QStringLiteral("Cmd_SeqSort(1)"), QStringLiteral("\u25BC"), {560, 130, 34, 28});
    m_dwell = new QComboBox(m_edit);
    m_dwell->setObjectName(QStringLiteral("Cmb_Dwell"));
    m_dwell->setGeometry(120, 256, 80, 24);
    for (int i = 0; i < 2; ++i) {
        const auto n = static_cast<std::size_t>(i);
        connect(m_vorn[n], &QPushButton::clicked, this,
                [this, i] { m_logic->Cmd_SEQVorn_Click(int16_t(i)); });
        connect(m_sort[n], &QPushButton::clicked, this,
                [this, i] { m_logic->Cmd_SeqSort_Click(int16_t(i)); });
    }
    connect(m_dwell, &QComboBox::activated, this, [this](int i) { m_logic->Cmb_Dwell_Click(i); });
    connect(m_presets, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_logic->List_Preset_Click(m_presets->row(item)); });
    connect(m_presets, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_drawing) m_logic->List_Preset_Click(row);
    });
    connect(m_steps, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_logic->List_Seq_Click(m_steps->row(item)); });
    connect(m_steps, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_drawing) m_logic->List_Seq_Click(row);
    });

    for (int i = 0; i < 2; ++i) {
        auto* b =
            TourButton(m_tab, QStringLiteral("Cmd_SeqSubmit(%1)").arg(i), {}, {380 + i * 100, 360, 94, 28});
        TourTag(b, i == 0 ? 591 : 475);
        connect(b, &QPushButton::clicked, this, [this, i] { m_logic->Cmd_SeqSubmit_Click(int16_t(i)); });
        m_submit[static_cast<std::size_t>(i)] = b;
    }
}

// ---------------------------------------------------------------- the view

void Form_PresetTourTab::Refresh() {
    if (!m_logic) return;
    const PresetTourLogic::View& v = m_logic->Show();
    m_drawing = true;
    TourCombo(m_recorders, TourTexts(v.recorders), v.recorderItem);
    TourCombo(m_cameras, TourTexts(v.cameras), v.cameraItem);
    TourList(m_presets, TourTexts(v.presets), v.presetItem);
    TourList(m_steps, TourTexts(v.steps), v.stepItem);
    QStringList seconds;
    for (const int s : v.dwell) seconds << QString::number(s);
    TourCombo(m_dwell, seconds, v.dwellItem);
    m_drawing = false;

    // The tab's own controls stay as its scope holds them while a request
    // is out; the flow's last step shows them again.
    if (!m_requests->Busy()) {
        m_cameras->setEnabled(v.camerasEnabled);
        for (QPushButton* b : m_submit) b->setEnabled(v.submitEnabled);
    }
    m_presets->setEnabled(v.editEnabled);
    m_dwell->setEnabled(v.editEnabled);
    for (QPushButton* b : m_vorn) b->setEnabled(v.editEnabled);
    m_sort[0]->setEnabled(v.upEnabled);
    m_sort[1]->setEnabled(v.downEnabled);
    if (v.focus == PresetTourLogic::Focus::Up) m_sort[0]->setFocus();
    if (v.focus == PresetTourLogic::Focus::Down) m_sort[1]->setFocus();
}
