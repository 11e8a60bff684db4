// Choosing a folder without waiting: the answer comes to the continuation.
#include "setup/ui/Module_PublicFunction_Folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>

#include <filesystem>
#include <optional>

#include "tests/support/TempAppPath.h"

namespace {

TEST(OpenDirectoryTV, CancelGivesEmptyAndConfirmTheFolder) {
    // An optional keeps "not answered yet" apart from the empty string that stands for a cancelled
    // choice.
    std::optional<std::string> answer;
    QFileDialog* dialog = Module_PublicFunction::OpenDirectoryTV("Export to", nullptr,
                                                                 [&](const std::string& f) { answer = f; });
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Export to"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    EXPECT_FALSE(answer.has_value()) << "nothing waits for the answer";
    // The continuation runs within reject(), so the answer can be checked on the next line without
    // turning the event loop.
    dialog->reject();
    EXPECT_EQ(answer, std::string());

    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.path() / "logs");
    answer.reset();
    dialog = Module_PublicFunction::OpenDirectoryTV("Export to", nullptr,
                                                    [&](const std::string& f) { answer = f; });
    dialog->setDirectory(QString::fromStdString((dir.path() / "logs").string()));
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs, and with nothing picked it returns the directory set above.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(answer, (dir.path() / "logs").string());
}

}  // namespace
