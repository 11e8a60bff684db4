// The progress window of the database upgrade: the shared progress window
// (g_ProgressForm), its bar cycling from 1 to 10 until the upgrade ends.
#pragma once

#include "common/config/Module_DB_Access_Upgrade.h"

class QWidget;

class UpgradeProgressWindow : public Module_DB_Access::UpgradeProgress {
public:
    // `owner` is the calling window, over which the progress window is
    // centred (none: the screen's centre).
    explicit UpgradeProgressWindow(QWidget* owner = nullptr) : owner_(owner) {}

    void Show(const std::string& title) override;
    void ProcessEvents() override;
    void Close() override;

private:
    QWidget* owner_;
};
