// The camera search window: the cameras a recorder sees on its network in a
// list, and a button that searches again. Its rules are SearchLogic's; the
// window shows the list and forwards the clicks. While the recorder is
// asked the window takes no input and its busy indicator offers Cancel.
//
// The camera settings window makes it once and keeps it:
//
//   auto* search = new Form_Search(cameraWindow, {recorder, picked});
//   search->Show();   // open(): the first time it searches (its list is empty)
//
// A double click on a camera hands it to `picked` and hides the window,
// which keeps its list: the next Show() shows that list without searching.
// Closing it by its frame or Escape deletes it (with what it still asks);
// so does the owner going. Nothing waits: it opens with open(), modal to its
// owner.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

#include "setup/recorders/SearchLogic.h"

class DeviceRequestRunner;
class QPushButton;
class QTableWidget;
class RequestScope;

class Form_Search : public QDialog {
    Q_OBJECT

public:
    struct Hooks {
        // The recorder to ask, read at each search.
        std::function<SearchLogic::Recorder()> recorder;
        // The camera the operator picked.
        std::function<void(const SearchLogic::Camera&)> picked;
    };

    // runner: the component host's by default.
    Form_Search(QWidget* owner, Hooks hooks, DeviceRequestRunner* runner = nullptr);
    ~Form_Search() override;

    // Opens the window over its owner; the first time, its load step.
    void Show();
    void ChangeLanguage();

    SearchLogic& Logic() const { return *logic_; }
    RequestScope& Scope() const { return *scope_; }
    QTableWidget* CameraList() const { return list_; }
    QPushButton* CmdResearch() const { return research_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Refresh();
    void CameraList_DblClick(int row);

    Hooks hooks_;
    std::unique_ptr<RequestScope> scope_;
    std::unique_ptr<SearchLogic> logic_;
    QTableWidget* list_ = nullptr;
    QPushButton* research_ = nullptr;
    int shownRevision_ = -1;
    bool loaded_ = false;
};
