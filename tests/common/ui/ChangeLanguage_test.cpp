/*
 * Runs UiLanguage::ChangeLanguage over small widget trees and checks the texts, fonts and charset
 * properties it leaves behind. The language is chosen first through
 * Module_PublicFunction::SetLanguage, and the call then reads each widget's tag to decide what to
 * replace. Both the language and the caption fitter outlast a single call, so each test sets the
 * language it needs and the one that installs a fitter removes it again.
 */
#include "common/ui/ChangeLanguage.h"

#include "common/runtime/Module_PublicFunction_Lang.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

namespace {

// A small window: a tagged label, button, group box, menu and action, a
// tool-tipped button, an untagged label and one with a foreign tag.
struct TestWindow {
    // Every child has the window as its parent, so the raw pointers stay valid as long as this
    // struct lives and need no delete.
    TestWindow() {
        window.setProperty(UiLanguage::kTagProperty, "Caption:45");
        caption = new QLabel("old", &window);
        caption->setProperty(UiLanguage::kTagProperty, "Caption:396");
        button = new QPushButton("old", &window);
        button->setProperty(UiLanguage::kTagProperty, "Caption:59");
        group = new QGroupBox("old", &window);
        group->setProperty(UiLanguage::kTagProperty, "Caption:130");
        // The text "keep" must survive, because a ToolTip tag replaces the tool tip and nothing
        // else.
        tipped = new QCheckBox("keep", &window);
        tipped->setProperty(UiLanguage::kTagProperty, "ToolTip:108");
        plain = new QLabel("plain", &window);
        foreign = new QLabel("foreign", &window);
        foreign->setProperty(UiLanguage::kTagProperty, "Index:3");
        menu = new QMenu("old", &window);
        menu->setProperty(UiLanguage::kTagProperty, "Caption:124");
        action = new QAction("old", &window);
        action->setProperty(UiLanguage::kTagProperty, "Caption:51");
        // A family that no language sets makes a changed font tell itself apart from an untouched
        // one. The plain label is left out, and is expected to end up in Verdana although it has
        // no tag.
        for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(tipped),
                           static_cast<QWidget*>(foreign)}) {
            QFont f = w->font();
            f.setFamily("Original Sans");
            w->setFont(f);
        }
    }
    QWidget window;
    QLabel* caption;
    QPushButton* button;
    QGroupBox* group;
    QCheckBox* tipped;
    QLabel* plain;
    QLabel* foreign;
    QMenu* menu;
    QAction* action;
};

}  // namespace

TEST(ChangeLanguage, CaptionsAndToolTipsComeFromTheirTags) {
    Module_PublicFunction::SetLanguage(1);
    TestWindow t;
    UiLanguage::ChangeLanguage(&t.window);
    EXPECT_EQ(t.window.windowTitle(), "Main Viewer");
    EXPECT_EQ(t.caption->text(), "Submit");
    EXPECT_EQ(t.button->text(), "Save");
    EXPECT_EQ(t.group->title(), "System Info");
    EXPECT_EQ(t.menu->title(), "Language");
    EXPECT_EQ(t.action->text(), "Exit");
    EXPECT_EQ(t.tipped->toolTip(), "Channel Status");
    EXPECT_EQ(t.tipped->text(), "keep");
    EXPECT_EQ(t.foreign->text(), "foreign");
    EXPECT_EQ(t.plain->text(), "plain");
}

TEST(ChangeLanguage, FontsFollowTheCharacterSet) {
    TestWindow t;
    Module_PublicFunction::SetLanguage(1);
    UiLanguage::ChangeLanguage(&t.window);
    EXPECT_EQ(t.caption->font().family(), "Verdana");
    // The charset is stored as a property beside the font. Language 1 gives 0, which toInt() would
    // also return for a missing property, so the isValid() check further down covers the case
    // where none was set.
    EXPECT_EQ(t.caption->property(UiLanguage::kCharsetProperty).toInt(), 0);
    EXPECT_EQ(t.plain->font().family(), "Verdana");
    EXPECT_EQ(t.tipped->font().family(), "Original Sans");  // a tool-tip tag leaves the font alone
    EXPECT_EQ(t.foreign->font().family(), "Original Sans");
    EXPECT_FALSE(t.tipped->property(UiLanguage::kCharsetProperty).isValid());

    // A fresh window is needed here: the first one is already in Verdana and could not show that
    // language 4 leaves the family alone.
    TestWindow japanese;
    Module_PublicFunction::SetLanguage(4);
    UiLanguage::ChangeLanguage(&japanese.window);
    EXPECT_EQ(japanese.caption->font().family(), "Original Sans");
    EXPECT_EQ(japanese.caption->property(UiLanguage::kCharsetProperty).toInt(), 128);

    Module_PublicFunction::SetLanguage(12);
    // The same window is translated a second time, so the charset of the earlier language must be
    // overwritten, from 128 to 204.
    UiLanguage::ChangeLanguage(&japanese.window);
    EXPECT_EQ(japanese.caption->font().family(), "Verdana");
    EXPECT_EQ(japanese.caption->property(UiLanguage::kCharsetProperty).toInt(), 204);
}

TEST(ChangeLanguage, CaptionsGoThroughTheFitterKeepingTheEndUnderHebrew) {
    struct Fitted {
        QWidget* window;
        QWidget* control;
        QString text;
        bool keepEnd;
    };
    std::vector<Fitted> fitted;
    // An installed fitter takes over the setting of captions, so it has to call SetCaption itself.
    // The "~" it puts in front proves that a text came this way.
    UiLanguage::SetCaptionFitter([&](QWidget* window, QWidget* control, const QString& text, bool keepEnd) {
        fitted.push_back({window, control, text, keepEnd});
        UiLanguage::SetCaption(control, "~" + text);
    });
    TestWindow t;
    Module_PublicFunction::SetLanguage(14);
    UiLanguage::ChangeLanguage(&t.window);
    ASSERT_FALSE(fitted.empty());
    for (const Fitted& f : fitted) {
        // The fitter is handed the window that ChangeLanguage was called with, along with the
        // control to be captioned.
        EXPECT_EQ(f.window, &t.window);
        EXPECT_TRUE(f.keepEnd);
    }
    EXPECT_EQ(t.caption->text().front(), QChar('~'));
    EXPECT_EQ(t.action->text().front() == QChar('~'), false);  // actions are not fitted

    // The records of language 14 carry keepEnd true and would fail the loop below, so they are
    // dropped before the pass in language 1.
    fitted.clear();
    Module_PublicFunction::SetLanguage(1);
    UiLanguage::ChangeLanguage(&t.window);
    for (const Fitted& f : fitted) EXPECT_FALSE(f.keepEnd);
    // The lambda refers to the local vector, so it must be gone before this test returns. An empty
    // function also brings back the default cutting that the next test expects.
    UiLanguage::SetCaptionFitter({});
}

TEST(ChangeLanguage, ACaptionTooWideForItsControlIsCutByDefault) {
    Module_PublicFunction::SetLanguage(1);
    QWidget window;
    auto* narrow = new QLabel("old", &window);
    narrow->setProperty(UiLanguage::kTagProperty, "Caption:92");  // "Please add a NVR first!"
    narrow->setFixedWidth(40);
    UiLanguage::ChangeLanguage(&window);
    // The default fitter marks a shortened caption with a "~" at its end. The length is compared
    // as well, since a mark added to the whole text would pass the first check.
    EXPECT_TRUE(narrow->text().endsWith(QLatin1Char('~'))) << narrow->text().toStdString();
    EXPECT_LT(narrow->text().size(), QStringLiteral("Please add a NVR first!").size());

    // A label that breaks its text into lines takes it whole.
    auto* wrapping = new QLabel("old", &window);
    wrapping->setProperty(UiLanguage::kTagProperty, "Caption:92");
    wrapping->setFixedWidth(40);
    wrapping->setWordWrap(true);
    // This pass captions the narrow label again too. Its text comes from the tag, not from the
    // shortened text it shows.
    UiLanguage::ChangeLanguage(&window);
    EXPECT_EQ(wrapping->text(), QStringLiteral("Please add a NVR first!"));
}
