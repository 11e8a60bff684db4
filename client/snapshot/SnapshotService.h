// The service window's share of manual snapshots and event pictures: it
// opens the snapshot viewer for a tile's burst, takes the streaming
// control's snapshot results (Dravik_OnGetSnapshot), fills the viewer when
// the last picture of the burst is there, turns event pictures into JPEG
// files, and carries out the snapshot pop-up menu (its channel and folder
// lines, the two on-screen text ticks, Save and Exit).
//
// A result is acted on only while the client runs: an event picture at once
// (its bitmap becomes <name>.jpg); a live or playback burst when the
// snapshot-pending flag is set and the picture is the last of the burst.
// A viewer whose burst never completes gives up after the streaming
// control's time-out and 5 s more: it shows "Snapshot Error!" and closes.
//
// Everything runs on the UI thread; no message box waits in a nested loop.
//
//   SnapshotService snapshots(menus);            // the service window's menus
//   snapshots.SetPendingFlag(get, set);          // the live tiles' flag
//   ... the tile asks the streaming control, then:
//   snapshots.ShowSnapshotViewer(mainWindow);
//   ... the host forwards each result:
//   snapshots.Dravik_OnGetSnapshot(id, index, path);
#pragma once

#include "client/snapshot/Form_Snapshot.h"
#include "client/snapshot/SnapshotSave.h"
#include "common/runtime/clsEventCtrl.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ServiceMenus;
namespace dravik {
class DravikControl;
}

class SnapshotService final : public QObject, public SnapshotViewerHost {
    Q_OBJECT

public:
    static constexpr const char* kSource = "Form_Service - Dravik_OnGetSnapshot";
    static constexpr int32_t kTextPath = 56;
    static constexpr int32_t kTextSnapshotError = 61;
    static constexpr int32_t kTextSaveQuestion = 70;
    static constexpr int32_t kTextSnapshot = 152;
    static constexpr int32_t kTextInformation = 570;
    // How much longer than the streaming control's time-out a viewer waits
    // for its burst.
    static constexpr int kGiveUpExtraMs = 5000;
    static constexpr int kDefaultTimeOutMs = 2500;

    // An information box: shown without waiting.
    using InfoBox = std::function<void(const std::string& text, const std::string& caption)>;
    // A Yes/No question; `answer` runs once it is answered.
    using Question = std::function<void(QWidget* owner, const std::string& text, const std::string& caption,
                                        std::function<void(bool yes)> answer)>;

    explicit SnapshotService(ServiceMenus& menus, QObject* parent = nullptr);
    ~SnapshotService() override;

    // ---- what the rest of the client hands in
    // The requesting window's snapshot-pending flag (-1 set, 0 clear); none:
    // never pending.
    void SetPendingFlag(std::function<int16_t()> get, std::function<void(int16_t)> set);
    // The playback window's recorder selector text ("<number>:<name>").
    void SetPlaybackRecorder(std::function<std::string()> selectorText);
    // The streaming control, for its time-out.
    void SetDravik(dravik::DravikControl* dravik) { m_dravik = dravik; }
    // Tests replace the encoder, the boxes and the give-up timer.
    void SetConverter(snapshot::Converter convert) { m_convert = std::move(convert); }
    void SetBoxes(InfoBox info, Question question);
    void SetTimerFactory(TimerFactory timers);

    // Opens the viewer over `owner` (modal) for the burst just requested.
    void ShowSnapshotViewer(QWidget* owner);
    // The open viewer, or null.
    Form_Snapshot* Viewer() const { return m_viewer; }

    // ---- the streaming control's result and the pop-up menu
    void Dravik_OnGetSnapshot(long lID, long lIndex, const std::string& szFullFilePath);
    void mnu_Snapshot_savetojpg_Click() override;
    void mnu_Snapshot_Exit_Click();

    // SnapshotViewerHost
    void SetSnapshotVar(bool pending) override;
    void PopupSnapshotMenu(const QPoint& at) override;
    void AskSave(QWidget* owner, std::function<void(bool yes)> answer) override;
    void SnapshotViewerClosed() override;
    std::filesystem::path SnapshotFolder() override;

private:
    bool Pending() const;
    void EventPicture(const std::string& path);
    void FillViewer(long lID);
    void Unload();
    void GiveUp();
    void StartGiveUp();
    void Log(const std::string& message) const;

    ServiceMenus& m_menus;
    QPointer<Form_Snapshot> m_viewer;
    std::function<int16_t()> m_pendingGet;
    std::function<void(int16_t)> m_pendingSet;
    std::function<std::string()> m_playbackSelector;
    dravik::DravikControl* m_dravik = nullptr;
    snapshot::Converter m_convert;
    InfoBox m_info;
    Question m_question;
    TimerFactory m_timers;
    std::unique_ptr<ITimerControl> m_giveUp;
};
