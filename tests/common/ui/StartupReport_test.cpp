#include "common/ui/StartupReport.h"

#include "common/runtime/ShutdownRequest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

TEST(StartupReport, ShowsTheReportAndGivesWayToARequestToEnd) {
    const std::string text = "The configuration database is read-only.\n\nThe program ends:\n/x/log";
    const auto box = StartupReport::Build(text, QStringLiteral("Caddow Feltmark"));
    EXPECT_EQ(box->text().toStdString(), text);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);

    // The report waits for the operator, but never holds up the end of the
    // program: a SIGTERM while it is shown closes it.
    bool shown = false;
    QTimer::singleShot(50, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            shown = shown || (w->isVisible() && qobject_cast<QMessageBox*>(w) != nullptr);
        ShutdownRequest::Set();
    });
    StartupReport::Show(text, QStringLiteral("Caddow Feltmark"));
    EXPECT_TRUE(shown);
}
