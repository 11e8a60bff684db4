// The event pop-ups of system mode: while the client runs in the tray with
// "Event Notify" checked, an event opens a small topmost window with the
// live video of its channel in the bottom right corner of the screen.
// Further events on that channel only keep it open; it retires 10 s after
// the last one. Up to 16 windows (slots 0..15) stack upwards from the
// bottom of the free area in columns filling from the right edge leftwards;
// the lowest free slot is taken first.
//
// Positions are in twips (15 to a pixel): column k's left edge is the
// screen width - 2565 * (k + 1), row r's top the free area's bottom -
// 2295 * (r + 1). A column that does not fit on the screen takes no
// pop-up (one log line); at least one row is assumed.
//
// Slot i streams under connection number g_PopupVideoBase + i (2177..2192).
// Its life: free → starting (StartPopupVideo arms the window's 100 ms
// connect timer) → showing (Timer_ConnectVideo connected and showed it,
// lKeepTime set) → free again (Timer_unload 10 s after the last event, or
// the window's close box: Form_Unload).
//
// Qt-free: the windows come in through PopupWindows, the retire time from
// the injected clock's monotonic counter. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// The connection number of slot 0's stream.
extern int32_t g_PopupVideoBase;
// -1 while slot i is taken, 0 when free.
extern std::array<int16_t, 16> g_PopupInUse;

// What the logic asks of one slot's window (Form_Popup).
class PopupWindow {
public:
    virtual ~PopupWindow() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // The outer top-left corner, in twips.
    virtual void Move(int32_t leftTwips, int32_t topTwips) = 0;
    // Fires Timer_ConnectVideo of the slot once, 100 ms from now.
    virtual void ArmConnect() = 0;
    // Shown without taking the focus from other programs, topmost.
    virtual void ShowTopmost() = 0;
    virtual void Hide() = 0;
    // Dravik.DisconnectVideo for the tile; then, with clean, its CleanVideo.
    virtual void DisconnectVideo(bool clean) = 0;
    // Dravik.ConnectVideo(key, tile, address, ports, account, channel id,
    // 0 live, 0 no playback group); the result is not examined.
    virtual void ConnectVideo(int32_t key, const std::string& address, int32_t httpPort, int32_t videoPort,
                              const std::string& user, const std::string& password, int32_t channelId) = 0;
};

// The windows of the slots: made on first use (again after an unload).
class PopupWindows {
public:
    virtual ~PopupWindows() = default;
    virtual PopupWindow& Window(int16_t slot) = 0;
};

class PopupLogic {
public:
    static constexpr int16_t kSlots = 16;
    static constexpr int32_t kColumnStep = 2565;
    static constexpr int32_t kRowStep = 2295;
    static constexpr int32_t kTwipsPerPixel = 15;
    static constexpr int64_t kKeepMs = 10000;
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // Where the pop-ups stack: the screen's width and the free area's bottom
    // (twips), and the rows per column.
    struct Placement {
        int32_t screenWidth = 0;
        int32_t lTaskbarTop = 0;
        int16_t m_iPopupRows = 0;
    };

    explicit PopupLogic(PopupWindows& windows, LogFn log = {});

    void SetPlacement(const Placement& p) { placement_ = p; }
    const Placement& GetPlacement() const { return placement_; }

    // An event on lChannel (GlobalChannel); the time is not used.
    void PopuOpen(int32_t lChannel, int32_t eventTime);
    // Prepares slot Video_id_tmp's stream; it connects at the window's
    // connect tick.
    void StartPopupVideo(int32_t& lChannel, int16_t& Video_id_tmp, std::string& IPAddr_tnp,
                         int32_t& Http_Port_tmp, int32_t& Video_Port_tmp, std::string& User_Name_tmp,
                         std::string& Password_tmp, int16_t& CH_NO_tmp);
    // The window of a slot: its connect timer's (single) tick, its 200 ms
    // retire tick, and its unload (close box or exit).
    void Timer_ConnectVideo_Timer(int16_t slot);
    void Timer_unload_Timer(int16_t slot);
    void Form_Unload(int16_t slot);

    // What a slot's window shows.
    struct Slot {
        int32_t lCurrentChannel = -1;
        int64_t lKeepTime = 0;  // monotonic ms of the connect or last refresh; 0 not showing
        int16_t Video_id = 0;
        std::string IPAddr;
        int32_t Http_Port = 0;
        int32_t Video_Port = 0;
        std::string User_Name;
        std::string Password;
        int16_t CH_NO = 0;
    };
    const Slot& SlotAt(int16_t slot) const { return slots_[static_cast<std::size_t>(slot)]; }

private:
    static int64_t NowMs();
    void Log(const std::string& message) const;

    PopupWindows& windows_;
    LogFn log_;
    Placement placement_;
    std::array<Slot, kSlots> slots_{};
};
