#include "setup/recorders/Form_AddZelm.h"

#include <algorithm>

#include <QComboBox>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/InputGate.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "common/ui/RequestScope.h"
#include "setup/recorders/Form_SelectCH.h"
#include "setup/ui/SetupDialog.h"

namespace {

using SetupDialog::Rect;

constexpr int kAddZelmWidthTwips = 4920;
constexpr int kAddZelmHeightTwips = 3540;
constexpr int kAddZelmRowTwips = 420;
constexpr int kAddZelmLabelLeft = 120, kAddZelmLabelWidth = 1800;
constexpr int kAddZelmBoxLeft = 2040, kAddZelmBoxWidth = 2640, kAddZelmBoxHeight = 315;

// The labels in the order of the rows: the number, then the boxes
// name, address, port, user, password.
constexpr int kAddZelmLabelOfRow[] = {0, 3, 1, 2, 4, 5};

QString AddZelmText(const std::string& text) {
    return QString::fromStdString(text);
}

void AddZelmTag(QObject* control, const char* kind, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty,
                         QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(text));
}

}  // namespace

AddZelmLogic::Resolver Form_AddZelm::SystemResolver(QObject* context) {
    return [context = QPointer<QObject>(context)](const std::string& host, std::function<void(bool)> then) {
        if (!context) return;
        QHostInfo::lookupHost(QString::fromStdString(host), context.data(), [then](const QHostInfo& info) {
            bool v4 = false;
            if (info.error() == QHostInfo::NoError)
                for (const QHostAddress& a : info.addresses())
                    v4 = v4 || a.protocol() == QAbstractSocket::IPv4Protocol;
            then(v4);
        });
    };
}

Form_AddZelm::Form_AddZelm(QWidget* owner, Options options)
    : QDialog(owner),
      m_copies(options.copies.value_or(AddZelmProbe::Copies::Setup())),
      m_scope(std::make_unique<RequestScope>(this, options.runner)) {
    SetupDialog::Prepare(this, kAddZelmWidthTwips, kAddZelmHeightTwips);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(9.75);
    setFont(verdana);

    for (std::size_t row = 0; row < 6; ++row) {
        const int top = 240 + static_cast<int>(row) * kAddZelmRowTwips;
        auto* label = new QLabel(this);
        label->setGeometry(Rect(kAddZelmLabelLeft, top, kAddZelmLabelWidth, kAddZelmBoxHeight));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_labels[static_cast<std::size_t>(kAddZelmLabelOfRow[row])] = label;
        const QRect box = Rect(kAddZelmBoxLeft, top, kAddZelmBoxWidth, kAddZelmBoxHeight);
        if (row == 0) {
            m_number = new QComboBox(this);
            m_number->setEditable(false);
            m_number->setGeometry(box);
            continue;
        }
        auto* edit = new QLineEdit(this);
        edit->setGeometry(box);
        edit->installEventFilter(this);
        m_text[row - 1] = edit;
    }
    m_text[AddZelmLogic::kPortBox]->setMaxLength(AddZelmLogic::kPortMaxLength);
    m_text[AddZelmLogic::kPasswordBox]->setEchoMode(QLineEdit::Password);
    AddZelmTag(m_labels[1], "Caption", 550);
    AddZelmTag(m_labels[2], "Caption", 551);
    AddZelmTag(m_labels[4], "Caption", 465);
    AddZelmTag(m_labels[5], "Caption", 466);

    const int buttonTop = 240 + 6 * kAddZelmRowTwips + 120;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto* button = new QPushButton(this);
        button->setGeometry(Rect(i == 0 ? 2040 : 3480, buttonTop, 1200, 375));
        button->setAutoDefault(false);
        button->setDefault(false);
        m_buttons[i] = button;
    }
    AddZelmTag(m_buttons[0], "ToolTip", 552);
    AddZelmTag(m_buttons[1], "ToolTip", 475);

    AddZelmLogic::Seams seams;
    seams.probe.requests = m_scope.get();
    seams.probe.inform = [this](const std::string& text) {
        FlowPrompts::Ask(this, text, g_MsgBoxInfoStyle, {});
    };
    seams.probe.selectChannels = Form_SelectCH::OpenerOver(this, options.runner);
    seams.probe.defaultAccount = std::move(options.defaultAccount);
    seams.resolve = options.resolve ? std::move(options.resolve) : SystemResolver(this);
    seams.focus = [this](AddZelmLogic::Box box) {
        if (QLineEdit* edit = m_text[static_cast<std::size_t>(box)]) edit->setFocus(Qt::OtherFocusReason);
    };
    seams.clearAccount = [this] {
        m_text[AddZelmLogic::kUserBox]->clear();
        m_text[AddZelmLogic::kPasswordBox]->clear();
    };
    seams.close = [this](bool added, int16_t slot) {
        m_report = {added, added ? slot : int16_t{-1}};
        m_ended = true;
        done(added ? QDialog::Accepted : QDialog::Rejected);
    };
    seams.changed = [this] { Refresh(); };
    m_logic = std::make_unique<AddZelmLogic>(std::move(seams), m_copies);

    connect(m_buttons[0], &QPushButton::clicked, this, [this] { m_logic->AddZelm_Click(0, Entries()); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { m_logic->AddZelm_Click(1, Entries()); });
    // The load: the free numbers, the first one chosen.
    if (m_copies.zelm)
        for (int16_t n : AddZelmLogic::FreeNumbers(*m_copies.zelm)) m_number->addItem(QString::number(n));
    m_number->setCurrentIndex(m_number->count() > 0 ? 0 : -1);
    ChangeLanguage();
}

Form_AddZelm::~Form_AddZelm() = default;

Form_AddZelm* Form_AddZelm::Open(QWidget* setupWindow, Closed closed, Options options) {
    auto* dialog = new Form_AddZelm(setupWindow, std::move(options));
    FlowPrompts::OpenDialog(dialog, [dialog, closed = std::move(closed)](int) {
        if (closed) closed(dialog->Result());
    });
    return dialog;
}

void Form_AddZelm::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
    const bool keepEnd = g_Language == Module_PublicFunction::kLangHebrew;
    setWindowTitle(AddZelmText(AddZelmLogic::WindowCaption()));
    Module_PublicFunction::CutString(this, m_labels[0], AddZelmLogic::NumberCaption(), keepEnd ? 1 : 0);
    Module_PublicFunction::CutString(this, m_labels[3], AddZelmLogic::NameCaption(), keepEnd ? 1 : 0);
    // Without their pictures the buttons show their tool-tips' texts.
    m_buttons[0]->setText(AddZelmText(Module_PublicFunction::GetLangText(552)));
    m_buttons[1]->setText(AddZelmText(Module_PublicFunction::GetLangText(475)));
}

AddZelmLogic::Entries Form_AddZelm::Entries() const {
    AddZelmLogic::Entries e;
    e.number = static_cast<int16_t>(m_number->currentText().toInt());
    for (std::size_t i = 0; i < m_text.size(); ++i) e.text[i] = m_text[i]->text().toStdString();
    return e;
}

void Form_AddZelm::Refresh() {
    // Only around a host name's look-up: the requests' own scope disables
    // the dialog while they are out.
    const bool checking = m_logic->Checking();
    if (checking == m_resolving) return;
    m_resolving = checking;
    m_number->setEnabled(!checking);
    for (QLineEdit* edit : m_text) edit->setEnabled(!checking);
    for (QPushButton* button : m_buttons) button->setEnabled(!checking);
    if (checking)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

bool Form_AddZelm::eventFilter(QObject* watched, QEvent* event) {
    if (InputGate::Refused(watched, event)) return QDialog::eventFilter(watched, event);
    const auto it = std::find(m_text.begin(), m_text.end(), watched);
    if (it == m_text.end()) return QDialog::eventFilter(watched, event);
    auto* box = *it;
    if (event->type() == QEvent::FocusIn) {
        // The whole text, once the click that gave the focus is through.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter presses Add in the password box and does nothing in the
        // others; it never reaches the dialog, whose default button may be
        // the busy indicator's Cancel once Add has sent its first request.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const auto which = static_cast<AddZelmLogic::Box>(it - m_text.begin());
            if (AddZelmLogic::EnterAdds(which) && m_buttons[0]->isEnabled()) m_buttons[0]->click();
            return true;
        }
        char32_t ch = 0;
        if (key->key() == Qt::Key_Backspace)
            ch = AddZelmLogic::kBackspace;
        else if (!key->text().isEmpty())
            ch = key->text().toUcs4().value(0);
        // No character (the cursor keys, Delete) or a control one (Enter, Tab): not the boxes' to judge.
        if (ch != AddZelmLogic::kBackspace && (ch < 0x20 || ch == 0x7F))
            return QDialog::eventFilter(watched, event);
        const auto which = static_cast<AddZelmLogic::Box>(it - m_text.begin());
        if (!AddZelmLogic::TakesKey(which, ch)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Form_AddZelm::done(int result) {
    // Closed by Cancel, its frame or Escape while the add runs: it stops
    // here and nothing is written.
    if (!m_ended) {
        m_ended = true;
        m_logic->Abandon();
        m_scope->CancelReads();
    }
    QDialog::done(result);
}
