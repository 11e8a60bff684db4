// Re-captions a window in the current language. Every window that shows
// texts calls ChangeLanguage on itself when it loads and when the language
// changes, then sets its own composed texts (list headers, status lines).
//
// A control names its text by its dynamic property "tag": "Caption:<n>" for
// its caption (text, title or window title), "ToolTip:<n>" for its tool tip,
// with n a text number of the string table.
#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace UiLanguage {

// The name of the dynamic property that carries a control's tag.
inline constexpr const char* kTagProperty = "tag";
// The dynamic property that records the font character set given to a
// control (Qt itself draws every script from Unicode).
inline constexpr const char* kCharsetProperty = "charset";

// Puts a caption text into a control that is part of `window`; keepEnd asks
// a text too wide for the control to keep its end rather than its beginning.
using CaptionFitter =
    std::function<void(QWidget* window, QWidget* control, const QString& text, bool keepEnd)>;

// The fitter ChangeLanguage uses for widget captions; by default a window's
// title is set whole and a control's caption is cut to fit it with
// Module_PublicFunction::CutString. Null restores the default.
void SetCaptionFitter(CaptionFitter fitter);

// Sets a control's caption: a menu's or group box's title, a window's title,
// an action's text, or the "text" property of any other control that has
// one. False when the control has no caption.
bool SetCaption(QObject* control, const QString& text);

// Walks the window and every control in it (widgets and actions):
// - no tag: the control gets g_Charset and, unless g_Charset is 128, the
//   font "Verdana";
// - "Caption:<n>": the same font rule, and the caption becomes text n fitted
//   into the control (keeping its end under language 14); a label that
//   wraps its words takes the whole text;
// - "ToolTip:<n>": the tool tip becomes text n; the font is left alone;
// - any other tag: left alone.
void ChangeLanguage(QWidget* window);
// The same for `part` of `window` and every control in it, for controls made
// after the window last changed language.
void ChangeLanguageOf(QWidget* window, QWidget* part);

}  // namespace UiLanguage
