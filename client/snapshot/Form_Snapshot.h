// The snapshot viewer: shows the pictures of one manual snapshot burst. The
// window that asked for the snapshot opens it (through the service window's
// ShowSnapshotViewer) right after the request; it shows "Loading..." until
// the snapshot result loads page 1, lays the window out for it and hands it
// the burst's base name. The operator pages with the two arrow buttons,
// moves a large picture with the scroll bars or by dragging it, and opens
// the service window's snapshot pop-up with the right button.
//
// Closing (close box, Escape, the pop-up's Exit, or the service window)
// clears the snapshot-pending flag and, while page 1 of the burst is still a
// bitmap, asks whether to save: Yes saves the burst as JPEG, No deletes
// every page's bitmap. The question is not modal to the program's loop: the
// window stays until it is answered, then closes (and deletes itself).
//
// Its state and rules are SnapshotViewerLogic's; this class mirrors them
// in its controls, which carry the names the rest of the client knows.
#pragma once

#include "client/snapshot/SnapshotViewerLogic.h"

#include <QCursor>
#include <QDialog>
#include <QImage>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QScrollBar;
class QToolButton;

// What the viewer asks of the service window that owns its pop-up menu.
class SnapshotViewerHost {
public:
    virtual ~SnapshotViewerHost() = default;
    // The snapshot-pending flag of the requesting window.
    virtual void SetSnapshotVar(bool pending) = 0;
    // Opens the snapshot pop-up menu at a screen position.
    virtual void PopupSnapshotMenu(const QPoint& at) = 0;
    // Asks whether to save the burst; `answer` runs with true for Yes.
    virtual void AskSave(QWidget* owner, std::function<void(bool yes)> answer) = 0;
    // Saves the burst as JPEG (the pop-up's Save).
    virtual void mnu_Snapshot_savetojpg_Click() = 0;
    // The viewer closed; it is deleted next.
    virtual void SnapshotViewerClosed() = 0;
    // Where the burst's pictures are.
    virtual std::filesystem::path SnapshotFolder() = 0;
};

class Form_Snapshot final : public QDialog {
    Q_OBJECT

public:
    // count: the snapshot count, the pages of the burst.
    Form_Snapshot(SnapshotViewerHost& host, int count, QWidget* parent = nullptr);
    ~Form_Snapshot() override;

    SnapshotViewerLogic& Logic() { return m_logic; }
    const SnapshotViewerLogic& Logic() const { return m_logic; }

    // ---- what the snapshot result does with the viewer
    // Loads a picture file into ImageBuffer; false (the buffer as it was)
    // when it is missing or unreadable.
    bool LoadPicture(const std::filesystem::path& file);
    // Lays the window out for the picture in ImageBuffer and shows it.
    void NewSnapshot();
    // The burst's base name and request time; hides "Loading...".
    void SetBurst(const std::string& baseName, const std::string& requestTime);
    bool Filled() const { return !m_logic.sFileName.empty(); }
    const std::string& sFileName() const { return m_logic.sFileName; }

    // Shows the picture of ImageBuffer at its own size, centred and with
    // the scroll bars it needs when it is larger than 800 x 600.
    void ShowPicture();
    void CheckForScrolls();
    // The arrow buttons: 0 the previous picture, 1 the next.
    void Cmd_Ctrl_Click(int index);

    // ---- the controls
    QWidget* Picture1 = nullptr;
    QLabel* picView = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QScrollBar* VScroll1 = nullptr;
    std::array<QToolButton*, 2> Cmd_Ctrl{};
    QLineEdit* txtPage = nullptr;
    QLabel* TxtLoading = nullptr;
    QImage ImageBuffer;
    // 0: a draggable picture at rest, 1: while dragging.
    std::array<QCursor, 2> ImageList1;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape closes the window the same way as its close box.
    void reject() override;

private:
    // Activation: the controls' fonts in the current language, the title.
    void Form_Activate();
    // The closing's first steps; true when the window may close now.
    void BeginClose();
    void Answered(bool yes);
    void DeletePages();
    // Mirrors the logic's state in the controls.
    void Apply();
    void ApplyBar(QScrollBar* bar, const ViewerScrollBar& state);
    QPoint FramePoint(const QPointF& global) const;

    SnapshotViewerHost& m_host;
    SnapshotViewerLogic m_logic;
    bool m_wasDeactivated = false;
    bool m_asking = false;
    bool m_closeConfirmed = false;
    bool m_inCloseEvent = false;
};
