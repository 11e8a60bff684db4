/*
 * Puts two lists and four arrow buttons over logic_, which holds the rows, the selection, the
 * button states and the result. A row or arrow click copies the selected rows from the widgets
 * into logic_, runs one logic_ operation and writes the outcome back, so logic_ has the last word
 * on what is shown. Rows and headers are filled when the window is shown or activated, not by the
 * constructor, so a SetSetting call belongs before that. OK, Cancel and the close box copy
 * logic_.result() to g_ListSelectResult.
 */
#include "common/ui/Form_List_Select.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/StateReset.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "common/ui/SignalQuit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

std::string g_ListSelectResult;

namespace {
const StateReset::Group kStateReset([] { g_ListSelectResult.clear(); });
}  // namespace

namespace {

using L = Form_List_Select_Logic;

constexpr int kHebrew = 14;
const char* const kTag = "tag";

// Changes the family alone; size and weight stay as they are in base. ChangeLanguage can therefore
// apply it repeatedly without undoing the 9.75 points of SetDesignFont.
QFont DialogFont(const QFont& base) {
    QFont font = base;
    font.setFamily(QStringLiteral("Verdana"));
    return font;
}

// Labels and buttons are designed in Verdana 9.75 pt.
void SetDesignFont(QWidget* w) {
    QFont font = DialogFont(w->font());
    font.setPointSizeF(9.75);
    w->setFont(font);
}

}  // namespace

Form_List_Select::Form_List_Select(ListSelectRecorderSource recorders, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      logic_(std::move(recorders)) {
    // 9135 x 5370 twips, fixed border, light grey.
    setFixedSize(Module_PublicFunction::TwipsToPixels(9135), Module_PublicFunction::TwipsToPixels(5370));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(213, 213, 213));
    setPalette(pal);
    setWindowIcon(QApplication::windowIcon());

    lbAllList = new QLabel(this);
    lbAllList->setGeometry(8, 6, 270, 22);
    lbAllList->setProperty(kTag, QStringLiteral("Caption:560"));
    SetDesignFont(lbAllList);
    Label1_ = new QLabel(this);
    Label1_->setGeometry(330, 6, 270, 22);
    Label1_->setProperty(kTag, QStringLiteral("Caption:561"));
    SetDesignFont(Label1_);

    // The loop index doubles as the L::List value. The left list covers x 8 to 278, the arrows 286
    // to 322, and the right list starts at 330, which leaves gaps of 8 pixels.
    for (int i = 0; i < 2; ++i) {
        auto* list = new QTreeWidget(this);
        list->setGeometry(i == 0 ? 8 : 330, 30, 270, 280);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Sorting stays off because PullRowSelection and PushRowSelection match widget rows to
        // logic_ rows by index; a widget that sorted itself would select the wrong rows.
        list->setSortingEnabled(false);
        list->setAllColumnsShowFocus(true);
        list->setColumnCount(3);
        list->header()->setSectionsClickable(true);
        list->header()->setStretchLastSection(false);
        // Mouse events of a tree widget arrive at its viewport, so the filter has to sit there and
        // not on the list.
        list->viewport()->installEventFilter(this);
        lists_[static_cast<size_t>(i)] = list;
        const auto which = static_cast<L::List>(i);
        connect(list, &QTreeWidget::itemClicked, this, [this, which] { OnRowClick(which, false); });
        connect(list->header(), &QHeaderView::sectionClicked, this, [this] { OnHeaderClick(); });
    }

    struct ArrowDesign {
        Qt::ArrowType arrow;
        QRect place;
        const char* tag;
    };
    // An entry's position is cast to L::Button below and is its index in arrows_, so the order
    // here must follow that enum.
    const ArrowDesign design[4] = {
        {Qt::RightArrow, QRect(286, 120, 36, 30), "ToolTip:385"},
        {Qt::LeftArrow, QRect(286, 160, 36, 30), "ToolTip:386"},
        {Qt::DownArrow, QRect(330, 318, 36, 30), "ToolTip:247"},
        {Qt::UpArrow, QRect(372, 318, 36, 30), "ToolTip:246"},
    };
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setArrowType(design[i].arrow);
        button->setGeometry(design[i].place);
        button->setProperty(kTag, QString::fromLatin1(design[i].tag));
        button->setEnabled(false);
        SetDesignFont(button);
        arrows_[static_cast<size_t>(i)] = button;
        const auto which = static_cast<L::Button>(i);
        connect(button, &QToolButton::clicked, this, [this, which] { OnDirection(which); });
    }

    okCancel_[1] = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QString(), this);
    okCancel_[1]->setGeometry(480, 318, 56, 32);
    okCancel_[1]->setProperty(kTag, QStringLiteral("ToolTip:755"));
    // A push button in a dialog is auto-default unless told otherwise. It is switched off for
    // both, so that Enter in a list does not press OK or Cancel.
    okCancel_[1]->setAutoDefault(false);
    SetDesignFont(okCancel_[1]);
    connect(okCancel_[1], &QPushButton::clicked, this, [this] { OnOk(); });
    okCancel_[0] = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QString(), this);
    okCancel_[0]->setGeometry(544, 318, 56, 32);
    okCancel_[0]->setProperty(kTag, QStringLiteral("ToolTip:475"));
    okCancel_[0]->setAutoDefault(false);
    SetDesignFont(okCancel_[0]);
    connect(okCancel_[0], &QPushButton::clicked, this, [this] { OnCancel(); });

    // A request to end the program closes them: the question is answered
    // No, which closes the dialog as Cancel.
    notice_ = [](const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
        SignalQuit::ExecUntilShutdown(box);
    };
    question_ = [](const QString& text, const QString& caption) {
        QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No);
        return SignalQuit::ExecUntilShutdown(box) == QMessageBox::Yes;
    };

    // The load step.
    logic_.Load();
    SyncButtons();
    // Comes after the widgets are built, because it walks the children and their tags.
    ChangeLanguage();
}

void Form_List_Select::SetMessageBoxes(Notice notice, Question question) {
    notice_ = std::move(notice);
    question_ = std::move(question);
}

// Hands the setting to logic_ and touches no widget; the lists show it after the next Activate().
void Form_List_Select::SetSettingLiveNVR(int16_t mode, const std::string& listText, int16_t sorted) {
    logic_.SetSettingLiveNVR(mode, listText, sorted);
}

void Form_List_Select::SetSettingPattern(int16_t mode, const std::vector<PatternInfo>& patterns,
                                         const std::string& listText, int16_t sorted) {
    logic_.SetSettingPattern(mode, patterns, listText, sorted);
}

// Reads a child's tag as a kind and a text number: "Caption:560" splits at the colon into Caption
// and 560. Children without a tag, such as the lists, just get the font. A tag without a colon, or
// without a number behind it, leaves isNumber false and changes nothing.
void Form_List_Select::ChangeLanguage() {
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString tag = w->property(kTag).toString();
        const int colon = tag.indexOf(QLatin1Char(':'));
        const QString kind = colon < 0 ? tag : tag.left(colon);
        bool isNumber = false;
        const int number = colon < 0 ? 0 : tag.mid(colon + 1).toInt(&isNumber);
        if (tag.isEmpty()) {
            w->setFont(DialogFont(w->font()));
        } else if (kind == QLatin1String("Caption") && isNumber) {
            w->setFont(DialogFont(w->font()));
            Module_PublicFunction::CutString(this, w, Module_PublicFunction::GetLangText(number),
                                             g_Language == kHebrew ? -1 : 0);
        } else if (kind == QLatin1String("ToolTip") && isNumber) {
            w->setToolTip(QString::fromStdString(Module_PublicFunction::GetLangText(number)));
        }
    }
}

// Runs on Show and again at each activation, for example when a message box over the window
// closes, so Activate() must bear repeating.
bool Form_List_Select::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) {
        Activate();
    }
    return QDialog::event(e);
}

void Form_List_Select::Activate() {
    try {
        arrows_[L::kMoveDown]->setVisible(logic_.moveButtonsVisible());
        arrows_[L::kMoveUp]->setVisible(logic_.moveButtonsVisible());
        setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(logic_.captionText())));
        SetUpColumns();
        logic_.Activate();
        FillLists();
        SyncButtons();
    } catch (const std::exception& ex) {
        Module_Log::LogError("Form_List_Select - Form_Activate", ex.what());
    }
}

void Form_List_Select::SetUpColumns() {
    const std::array<std::string, 3> headers = logic_.columnHeaders();
    for (QTreeWidget* list : lists_) {
        list->setHeaderLabels({QString::fromStdString(headers[0]), QString::fromStdString(headers[1]),
                               QString::fromStdString(headers[2])});
        list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
        // columnWidths counts in twips, so the inner width is converted on the way in and the
        // results on the way back. With a frame of 1 pixel a list offers 270 - 2 = 268 pixels.
        const auto widths = logic_.columnWidths(
            (list->width() - 2 * list->frameWidth()) * Module_PublicFunction::kTwipsPerPixel,
            list->font().pointSizeF());
        for (int c = 0; c < 3; ++c) {
            list->setColumnWidth(c, Module_PublicFunction::TwipsToPixels(widths[static_cast<size_t>(c)]));
        }
    }
}

void Form_List_Select::FillLists() {
    // filling_ makes OnRowClick return early and the blocker silences the list, so a refill is not
    // taken for user clicks. New items start unselected, hence PushRowSelection() before the flag
    // is lowered.
    filling_ = true;
    for (int i = 0; i < 2; ++i) {
        QTreeWidget* list = lists_[static_cast<size_t>(i)];
        const QSignalBlocker block(list);
        list->clear();
        const auto which = static_cast<L::List>(i);
        for (const L::Row& row : logic_.rows(which)) {
            auto* item = new QTreeWidgetItem(list);
            for (int c = 0; c < 3; ++c) {
                item->setText(c, QString::fromStdString(row.columns[static_cast<size_t>(c)]));
            }
            item->setTextAlignment(1, Qt::AlignCenter);
        }
    }
    PushRowSelection();
    filling_ = false;
}

// Goes from widget to logic_ by row index, which holds as long as both have the same rows. That is
// why OnDirection() calls FillLists() after the rows may have changed.
void Form_List_Select::PullRowSelection(L::List list) {
    QTreeWidget* widget = lists_[list];
    for (int r = 0; r < widget->topLevelItemCount(); ++r) {
        logic_.SetRowSelected(list, static_cast<size_t>(r), widget->topLevelItem(r)->isSelected());
    }
}

void Form_List_Select::PushRowSelection() {
    for (int i = 0; i < 2; ++i) {
        QTreeWidget* widget = lists_[static_cast<size_t>(i)];
        const QSignalBlocker block(widget);
        for (int r = 0; r < widget->topLevelItemCount(); ++r) {
            widget->topLevelItem(r)->setSelected(
                logic_.rowSelected(static_cast<L::List>(i), static_cast<size_t>(r)));
        }
    }
}

void Form_List_Select::SyncButtons() {
    for (int b = 0; b < 4; ++b) {
        arrows_[static_cast<size_t>(b)]->setEnabled(logic_.enabled(static_cast<L::Button>(b)));
    }
    okCancel_[1]->setEnabled(logic_.okEnabled());
    okCancel_[0]->setEnabled(logic_.cancelEnabled());
}

void Form_List_Select::FocusList() {
    if (logic_.focus()) {
        lists_[*logic_.focus()]->setFocus();
    }
}

// Pulls the clicked list alone but pushes both, so a change logic_ makes to the other list's
// selection shows too. A left click on a row brings two calls: first from eventFilter with
// mouseRelease true, then from itemClicked with false.
void Form_List_Select::OnRowClick(L::List list, bool mouseRelease) {
    if (filling_) {
        return;
    }
    PullRowSelection(list);
    if (mouseRelease) {
        logic_.MouseRelease(list);
    } else {
        logic_.ItemClick(list);
    }
    PushRowSelection();
    SyncButtons();
    if (mouseRelease) {
        FocusList();
    }
}

// Any mouse button counts, and so does a release on the empty area below the rows, where no
// itemClicked follows. The base result is returned, so the list still handles the release itself.
bool Form_List_Select::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 2; ++i) {
            if (watched == lists_[static_cast<size_t>(i)]->viewport()) {
                OnRowClick(static_cast<L::List>(i), true);
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

void Form_List_Select::OnHeaderClick() {
    logic_.HeaderClick();
    PushRowSelection();
    SyncButtons();
}

// Pulls both lists first, because a selection made with the keyboard raises no itemClicked and
// logic_ may not know it yet. The rows may then have moved, so the lists are rebuilt and not just
// reselected.
void Form_List_Select::OnDirection(L::Button button) {
    PullRowSelection(L::kTotal);
    PullRowSelection(L::kSelected);
    logic_.Direction(button);
    FillLists();
    SyncButtons();
    FocusList();
}

QString Form_List_Select::ProductName() const {
    return QGuiApplication::applicationDisplayName();
}

// A refusal leaves g_ListSelectResult alone and the dialog open. Otherwise the result is stored
// before accept(), because accept() ends exec() and the caller reads the result next.
void Form_List_Select::OnOk() {
    if (logic_.Ok() == L::OkOutcome::Refused) {
        SyncButtons();
        notice_(QString::fromStdString(Module_PublicFunction::GetLangText(562)), ProductName());
        FocusList();
        return;
    }
    g_ListSelectResult = logic_.result();
    SyncButtons();
    accept();
}

void Form_List_Select::OnCancel() {
    logic_.Cancel();
    g_ListSelectResult = logic_.result();
    SyncButtons();
    reject();
}

// While logic_ is not closed this turns into close(), whose closeEvent may ask the question and
// may refuse. Once it is closed, the base reject() ends the dialog without asking again.
void Form_List_Select::reject() {
    if (!logic_.closed()) {
        close();
        return;
    }
    QDialog::reject();
}

void Form_List_Select::closeEvent(QCloseEvent* e) {
    if (logic_.closed()) {
        e->accept();
        return;
    }
    // The question is passed as a callback, so it is up to logic_ whether the user is asked at
    // all. Stay gives the same notice as a refused OK and ignores the event, which keeps the
    // window open.
    const auto outcome = logic_.Close([this] {
        return question_(QString::fromStdString(Module_PublicFunction::GetLangText(514)), ProductName());
    });
    SyncButtons();
    if (outcome == L::CloseOutcome::Stay) {
        notice_(QString::fromStdString(Module_PublicFunction::GetLangText(562)), ProductName());
        FocusList();
        e->ignore();
        return;
    }
    if (logic_.closed()) {
        g_ListSelectResult = logic_.result();
    }
    // QDialog::closeEvent is not called, as it would call reject() by itself. The result picks the
    // code: "cancel" gives Rejected, any other string, such as "3,7", gives Accepted.
    e->accept();
    // A close box ends the modal run like Cancel or OK do.
    done(logic_.result() == "cancel" ? QDialog::Rejected : QDialog::Accepted);
}
