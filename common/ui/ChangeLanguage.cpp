#include "common/ui/ChangeLanguage.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace UiLanguage {

namespace {

CaptionFitter& Fitter() {
    static CaptionFitter fitter;
    return fitter;
}

constexpr int16_t kCharsetKeepsFont = 128;

template <class Control>
void ApplyFont(Control* control) {
    control->setProperty(kCharsetProperty, static_cast<int>(g_Charset));
    if (g_Charset == kCharsetKeepsFont) return;
    QFont font = control->font();
    font.setFamily(QStringLiteral("Verdana"));
    control->setFont(font);
}

QString Text(const QString& number) {
    bool ok = false;
    const int n = number.trimmed().toInt(&ok);
    return QString::fromStdString(Module_PublicFunction::GetLangText(ok ? n : -1));
}

// A label that breaks its text into lines shows it whole.
bool Wraps(const QObject* control) {
    const auto* label = qobject_cast<const QLabel*>(control);
    return label != nullptr && label->wordWrap();
}

// One control: its tag decides what it gets.
template <class Control>
void Apply(QWidget* window, Control* control) {
    const QString tag = control->property(kTagProperty).toString();
    if (tag.isEmpty()) {
        ApplyFont(control);
        return;
    }
    const int colon = tag.indexOf(QLatin1Char(':'));
    const QString kind = tag.left(colon);
    const QString number = colon < 0 ? QString() : tag.mid(colon + 1);
    if (kind == QLatin1String("Caption")) {
        ApplyFont(control);
        const QString text = Text(number);
        if constexpr (std::is_base_of_v<QWidget, Control>) {
            const bool keepEnd = g_Language == Module_PublicFunction::kLangHebrew;
            if (Fitter()) {
                Fitter()(window, control, text, keepEnd);
            } else if (control->isWindow() || Wraps(control)) {
                SetCaption(control, text);
            } else {
                // Too wide a caption is cut to its control with "~".
                Module_PublicFunction::CutString(window, control, text.toStdString(), keepEnd ? -1 : 0);
            }
        } else {
            SetCaption(control, text);
        }
    } else if (kind == QLatin1String("ToolTip")) {
        control->setToolTip(Text(number));
    }
}

}  // namespace

void SetCaptionFitter(CaptionFitter fitter) {
    Fitter() = std::move(fitter);
}

bool SetCaption(QObject* control, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setText(text);
        return true;
    }
    if (auto* menu = qobject_cast<QMenu*>(control)) {
        menu->setTitle(text);
        return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(control); widget != nullptr && widget->isWindow()) {
        widget->setWindowTitle(text);
        return true;
    }
    if (control->metaObject()->indexOfProperty("text") >= 0) return control->setProperty("text", text);
    return false;
}

void ChangeLanguage(QWidget* window) {
    ChangeLanguageOf(window, window);
}

void ChangeLanguageOf(QWidget* window, QWidget* part) {
    if (window == nullptr || part == nullptr) return;
    Apply(window, part);
    for (QWidget* control : part->findChildren<QWidget*>()) Apply(window, control);
    for (QAction* action : part->findChildren<QAction*>()) Apply(window, action);
}

}  // namespace UiLanguage
