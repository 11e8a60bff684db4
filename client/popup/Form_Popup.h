// The event pop-up window over PopupLogic: a small topmost tool window off
// the task bar (a close box, no minimise or maximise, not movable by the
// user) filled by one display tile that shows the channel's live video and
// its connection state. Two timers: Timer_ConnectVideo (100 ms, once per
// use) and Timer_unload (200 ms, while the window is loaded).
//
// PopupForms owns the 16 windows for the service window: made on first use,
// dropped by UnloadAll (the exit, leaving system mode).
#pragma once

#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

#include "client/popup/PopupLogic.h"

namespace dravik {
class DravikControl;
}
namespace pellion {
class CPellionCtrl;
}

class Form_Popup final : public QWidget, public PopupWindow {
    Q_OBJECT

public:
    // The client area: 2445 × 1905 twips.
    static constexpr int kClientWidth = 2445 / PopupLogic::kTwipsPerPixel;
    static constexpr int kClientHeight = 1905 / PopupLogic::kTwipsPerPixel;

    Form_Popup(PopupLogic& logic, dravik::DravikControl& dravik, int16_t slot);
    ~Form_Popup() override;

    // PopupWindow
    void SetCaption(const std::string& caption) override;
    void Move(int32_t leftTwips, int32_t topTwips) override;
    void ArmConnect() override;
    void ShowTopmost() override;
    void Hide() override;
    void DisconnectVideo(bool clean) override;
    void ConnectVideo(int32_t key, const std::string& address, int32_t httpPort, int32_t videoPort,
                      const std::string& user, const std::string& password, int32_t channelId) override;

    pellion::CPellionCtrl& Video1() { return *m_video; }
    QTimer& Timer_ConnectVideo() { return m_connect; }
    QTimer& Timer_unload() { return m_unload; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The tile's connection state as its text: none when the video shows.
    void ShowStatus(int status);

    PopupLogic& m_logic;
    dravik::DravikControl& m_dravik;
    int16_t m_slot;
    pellion::CPellionCtrl* m_video;
    QTimer m_connect;
    QTimer m_unload;
};

class PopupForms final : public PopupWindows {
public:
    explicit PopupForms(PopupLogic::LogFn log = {});
    ~PopupForms() override;
    void SetDravik(dravik::DravikControl* dravik) { m_dravik = dravik; }

    PopupLogic& Logic() { return m_logic; }
    PopupWindow& Window(int16_t slot) override;
    // The window of a slot, null while none is loaded.
    Form_Popup* Loaded(int16_t slot) const { return m_forms[static_cast<std::size_t>(slot)].get(); }
    // Every window unloaded: its stream dropped, its slot freed.
    void UnloadAll();

private:
    PopupLogic m_logic;
    dravik::DravikControl* m_dravik = nullptr;
    std::array<std::unique_ptr<Form_Popup>, PopupLogic::kSlots> m_forms;
};
