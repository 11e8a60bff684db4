// Page 6 of the setup window, the notification server page: its controls
// over NotificationPageLogic. Install puts it into its slot and its four
// openers (6 mail, 600 FTP, 601 alerts, 602 warning sounds) into the window.
// A test runs without waiting: the page's 100 ms timer collects the ends of
// the mails and uploads, the alert goes through the page's RequestScope,
// and the page takes no input until the outcome is shown.
#pragma once

#include "setup/event/NotificationPageLogic.h"
#include "setup/event/NotificationTesters.h"

#include <QFrame>
#include <QTimer>

#include <array>
#include <memory>

class Form_Initial;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class RequestScope;

class Form_NotificationPage final : public QFrame, private NotificationPageView {
    Q_OBJECT
public:
    static constexpr int kPage = 6;
    static constexpr int kStepMs = 100;

    // The page of `window`; runner: the alert's way out (the component
    // host's when null), clock: the bounds of mails and uploads.
    static Form_NotificationPage& Install(Form_Initial& window, DeviceRequestRunner* runner = nullptr,
                                          rt::Clock* clock = nullptr);
    ~Form_NotificationPage() override;

    NotificationPageLogic& logic() { return logic_; }
    QLineEdit* Edit(notification::Field field) const { return fields_[static_cast<size_t>(field)]; }
    QTableWidget* Grid(notification::Kind kind) const { return grids_[static_cast<size_t>(kind)]; }
    QPushButton* cmdEvent(int index) const { return buttons_[static_cast<size_t>(index)]; }
    QGroupBox* FieldFrame(notification::Kind kind) const { return frames_[static_cast<size_t>(kind)]; }
    QLabel* Title(notification::Kind kind) const { return titles_[static_cast<size_t>(kind)]; }
    QToolButton* Img_file() const { return imgFile_; }
    // The alert's scope, made at the first alert test.
    RequestScope* Scope() const { return scope_.get(); }
    QLabel* BusyLabel() const { return busy_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    Form_NotificationPage(Form_Initial& window, DeviceRequestRunner* runner, rt::Clock* clock);
    void Build();
    // The texts the window's language switch leaves to the page.
    void ChangeLanguage();
    void ShowButtonTexts();
    void ChooseSound(std::function<void(const std::string&)> chosen);
    void ExitToOverview();

    // NotificationPageView
    void ShowKind(notification::Kind kind) override;
    void DrawGrid(notification::Kind kind, const GridSpec& grid) override;
    void ShowField(notification::Field field, const std::string& text) override;
    void EnableFields(notification::Kind kind, bool enabled) override;
    void ShowButtons(bool save, bool cancel, bool test) override;
    void Focus(notification::Field field) override;
    void Inform(const std::string& text) override;
    void ShowBusy(bool busy, const std::string& what) override;

    Form_Initial& window_;
    DeviceRequestRunner* runner_;
    std::unique_ptr<RequestScope> scope_;
    std::unique_ptr<NotificationTesters> testers_;
    NotificationPageLogic logic_;
    QTimer step_;
    bool filling_ = false;
    std::array<QLineEdit*, notification::kFieldCount> fields_{};
    std::array<QTableWidget*, notification::kKinds> grids_{};
    std::array<QGroupBox*, notification::kKinds> frames_{};
    std::array<QLabel*, notification::kKinds> titles_{};
    std::array<QPushButton*, 4> buttons_{};
    QToolButton* imgFile_ = nullptr;
    QLabel* busy_ = nullptr;
};
