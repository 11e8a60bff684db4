// What the event pages' window tests share: the setup program's own window
// started on a fresh installation database (RealSetupWindow over
// ConfigDbTest), torn down with the component host it made, and the closing
// of the information boxes a page opened.
#pragma once

#include "common/host/Form_COM.h"
#include "common/notify/SendEventLogic.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eventwindowtest {

// Closes every information box that is open; → the texts it closed.
inline std::vector<std::string> CloseBoxes() {
    std::vector<std::string> texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->isVisible()) continue;
        texts.push_back(box->text().toStdString());
        box->close();
    }
    return texts;
}

// Where the tree draws the item's box or its text.
inline QRect PartOf(QTreeWidget* tree, QTreeWidgetItem* item, QStyle::SubElement part) {
    QStyleOptionViewItem option;
    option.initFrom(tree->viewport());
    option.rect = tree->visualItemRect(item);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = item->text(0);
    option.font = tree->font();
    option.fontMetrics = tree->fontMetrics();
    return tree->style()->subElementRect(part, &option, tree);
}

// The main client's sender run on the mails queued (g_SendQueues) until
// the first reaches the test mail server writing into folder; false when
// none came.
inline bool SendFirstMail(const std::filesystem::path& folder, notifytest::ReadMail& got) {
    SendEventLogic sender(SendEventLogic::Seams{});
    sender.CheckNeedToSend();
    return notifytest::Eventually(
        [&] { return notifytest::WaitForMail(folder, 1, got, std::chrono::milliseconds(1)); },
        [&] { sender.Loop().RunFinished(); });
}

class SetupWindowDbTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        window = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(window->shown());
    }
    void TearDown() override {
        CloseBoxes();
        window.reset();
        // The start made the component host: unloaded for the next test.
        Form_COM::Unload();
        ConfigDbTest::TearDown();
    }

    std::unique_ptr<setupwindowtest::RealSetupWindow> window;
};

}  // namespace eventwindowtest
