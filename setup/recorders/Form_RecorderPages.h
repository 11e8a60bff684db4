// The setup window's two recorder pages: page 1, the overview grid of the
// configured channels (Grid_Zelm), and page 2, the recorder setting page
// (RecorderPagesLogic: the tree, the preview tile, the five buttons, the
// LAN search and its result grid). Install puts both frames and their
// openers (codes 1 and 2) into the setup window:
//
//   Form_RecorderPages::Install(window);            // the program's parts
//   Form_RecorderPages::Install(window, options);   // a test's stand-ins
//
// Page 2's requests (adding a found recorder) run through its own request
// scope: the page takes no input while one is out, and its indicator's
// Cancel ends a read. A found row is added by a double click or by dragging
// it onto the tree with the left button (a drag of the page's own, no
// nested event loop). Nothing here waits.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

#include "setup/recorders/Form_AddZelm.h"
#include "setup/recorders/RecorderPagesLogic.h"

class Form_Initial;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class RequestScope;
class DeviceRequestRunner;
namespace dravik {
class DravikControl;
}
namespace pellion {
class CPellionCtrl;
}

// What a test may hand in instead of the program's own parts.
struct RecorderPagesOptions {
    // The streaming control of the preview; empty: the component host's.
    std::function<dravik::DravikControl*()> dravik;
    // The LAN search; empty: the component host's discovery control.
    std::function<bool()> startSearch;
    std::function<std::vector<RecorderPagesLogic::Found>(int32_t count)> readFound;
    // The requests' runner; nullptr: the component host's.
    DeviceRequestRunner* runner = nullptr;
    // Opens a web page; empty: the desktop's browser.
    std::function<void(const std::string& url)> openUrl;
    // The add dialog's own stand-ins.
    AddZelmOptions add;
    // The default device account; empty: the installation's.
    std::function<DeviceCredentialsSetting::Credentials()> defaultAccount;
};

class Form_RecorderPages : public QObject {
    Q_OBJECT

public:
    using Options = RecorderPagesOptions;

    static Form_RecorderPages* Install(Form_Initial& window, Options options = {});
    ~Form_RecorderPages() override;

    // Page 1 and page 2 filled and shown (the tree's openers).
    void OpenNVROverViewFrame();
    void OpenManualNVRConfigViewFrame();

    RecorderPagesLogic& Logic() { return *m_logic; }
    // The page's requests' scope (made with the first request).
    RequestScope& Scope();
    QTableWidget* Grid_Zelm() const { return m_gridZelm; }
    QTreeWidget* Tree_Zelmlist_fm2() const { return m_tree; }
    QPushButton* Cmd_Device_fm2(int index) const;
    QPushButton* cmdSearchZelm() const { return m_search; }
    QTableWidget* Grid_SearchResult() const { return m_results; }
    QProgressBar* SearchBar() const { return m_bar; }
    pellion::CPellionCtrl* Video() const { return m_video; }
    QFrame* Page(int page) const { return page == 1 ? m_page1 : m_page2; }
    // The search's one-second tick.
    const QTimer& SearchTimer() const { return m_searchTimer; }

    // The row pressed with the left button, dragged and released over the
    // tree: added as by a double click (tests drive it by hand too).
    void DropRowOnTree(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Form_RecorderPages(Form_Initial& window, Options options);
    void BuildPage1();
    void BuildPage2();
    // Takes recorder `index` (0..15) out of the working copies, the login
    // user's layouts with it (RecorderRemoval).
    void RemoveRecorder(int16_t index);
    void ChangeLanguage();
    void Refresh();
    void DrawSearchRows();
    dravik::DravikControl* Dravik() const;

    Form_Initial& m_window;
    Options m_options;
    QFrame* m_page1 = nullptr;
    QFrame* m_page2 = nullptr;
    QTableWidget* m_gridZelm = nullptr;
    QWidget* m_body = nullptr;
    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    QTreeWidget* m_tree = nullptr;
    std::array<QPushButton*, RecorderPagesLogic::kButtons> m_buttons{};
    pellion::CPellionCtrl* m_video = nullptr;
    QPushButton* m_search = nullptr;
    QProgressBar* m_bar = nullptr;
    QTableWidget* m_results = nullptr;
    // The grid's viewport, kept for the filter: it also sees the viewport's
    // events while the grid is being destroyed, whose calls are gone by then.
    QWidget* m_resultsViewport = nullptr;
    class PageRequests;
    std::unique_ptr<RequestScope> m_scope;
    std::unique_ptr<PageRequests> m_requests;
    std::unique_ptr<RecorderPagesLogic> m_logic;
    QTimer m_searchTimer;
    // The page's own drag of a result row.
    int m_pressedRow = -1;
    bool m_dragging = false;
    std::vector<RecorderPagesLogic::SearchRow> m_drawnRows;
};
