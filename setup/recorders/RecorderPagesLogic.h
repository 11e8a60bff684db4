// The recorder setting page of the setup window (page 2), without a
// screen: the recorder tree and what a click on it selects, the five
// buttons (0 add, 1 remove, 2 modify, 4 show the channel again, 5 the
// device's web page; there is no 3), the preview of the selected channel,
// the LAN search and adding a recorder it found. The page's window
// (Form_RecorderPages) draws what this decides and forwards the input.
//
// Selection: a recorder node ("S003") makes the tag its number without
// leading zeros ("3") and enables 1, 2 and 5; a channel node ("C3-12")
// makes the tag the key, shows the channel in the preview and enables 4
// and 5. The focus leaving the tree disables 1 and 2. Every rebuild of the
// tree leaves nothing selected: 1, 2, 4 and 5 are disabled until a node is
// clicked again, so a button never acts on a node the tree no longer shows.
//
// The web page: "http://" address ":" port of the recorder (its trimmed
// address and HTTP port) or of a channel's camera (the camera's own), only
// when the address is a dotted IPv4 address or a host name and the port
// is 1..65535; anything else opens nothing and is logged.
//
// The search runs without waiting: the discovery's asynchronous search
// (mode 8, port type 0), its end reported by ReceiveDevice(count); a
// one-second tick moves the bar 0..12 meanwhile, and the page takes no
// input. The rows are the devices in the discovery's order, hardware
// addresses in upper case; a search that finds nothing, or cannot start,
// leaves the header alone and says nothing. A search whose end never comes
// is given up after kSearchGiveUpTicks ticks, as finding nothing.
//
// A found row (double click, or dropped on the tree): the lowest free slot
// (all 16 taken: text 715 "(16)", no prompt), the account prompt (closed
// by its frame: the add ends silently; both boxes empty: the installation's
// default account), then the add's probe from its login on, named by the
// address. The typed account (sUserTmp, sPassTmp) is forgotten when the add
// ends, whatever its outcome.
//
// Everything on the UI thread; continuations come from the host's tick,
// the timer or a closing dialog, never from inside a call here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "setup/grid/Module_GridProcess.h"
#include "setup/recorders/AddZelmProbe.h"

class RecorderPagesLogic {
public:
    static constexpr const char* kSourcePrefix = "Form_Initial - ";
    static constexpr const char* kFoundSource = "Form_Initial - Grid_SearchResult_DblClick";
    static constexpr int kButtons = 6;
    static constexpr int32_t kFullTableText = 715;
    static constexpr int32_t kRemoveQuestion = 483;
    static constexpr int32_t kSearchMode = 8;
    static constexpr int32_t kSearchPortType = 0;
    static constexpr int kProgressSteps = 12;
    static constexpr int kSearchGiveUpTicks = 30;
    static constexpr int kSearchColumns = 6;

    enum class NodeKind : uint8_t { Recorder = 0, Channel = 1 };

    // One device the search found.
    struct Found {
        std::string address;
        int32_t httpPort = 0;
        std::string maker;
        std::string model;
        std::string mac;
    };
    using SearchRow = std::array<std::string, kSearchColumns>;

    struct Account {
        std::string user;
        std::string password;
    };

    struct Seams {
        // The slots the page works on (g_ZelmInfoEdit).
        ZelmInfoArray* zelm = nullptr;
        std::function<void(const Module_GridProcess::RecorderTree& tree)> drawTree;
        // ButtonEnabled(), Busy(), the search rows or the bar changed.
        std::function<void()> changed;
        // An information box (caption text 570); a yes/no question.
        std::function<void(const std::string& text)> inform;
        std::function<void(const std::string& text, std::function<void(bool yes)> answer)> ask;
        // The add-recorder dialog; `closed` gets whether a recorder was added.
        std::function<void(std::function<void(bool added)> closed)> openAdd;
        // The camera settings window for recorder `number` (1..16).
        std::function<void(int16_t number)> openModify;
        std::function<void(const std::string& url)> openUrl;
        // The preview: detach and clean the tile; show a channel in it.
        std::function<void()> detachVideo;
        std::function<void(const ZelmInfo& recorder, int channelSlot)> connectVideo;
        // Removes recorder index 0..15 (RecorderRemoval::RemoveZelm).
        std::function<void(int16_t index)> removeZelm;
        // The search: mode 8, port type 0 and the asynchronous start; false
        // when it did not start.
        std::function<bool()> startSearch;
        std::function<std::vector<Found>(int32_t count)> readFound;
        // The page's one-second tick on or off.
        std::function<void(bool on)> searchTimer;
        // The account prompt; nullopt when it was closed by its frame.
        std::function<void(std::function<void(std::optional<Account>)> closed)> askAccount;
        // The add's probe (its logSource is set here).
        AddZelmProbe::Seams probe;
        AddZelmProbe::Copies copies;
    };

    explicit RecorderPagesLogic(Seams seams);
    ~RecorderPagesLogic();
    RecorderPagesLogic(const RecorderPagesLogic&) = delete;
    RecorderPagesLogic& operator=(const RecorderPagesLogic&) = delete;

    // Opening the page: the search rows cleared, the tree rebuilt.
    void Open();
    void RebuildTree();

    void Tree_NodeClick(const std::string& key);
    // The focus left the tree.
    void Tree_Validate();
    void Cmd_Device_fm2_Click(int index);
    // Recorder number 1..16, channel number 1..64.
    void ShowVideo(int recorder, int channel);
    // The web page of the selection; nullopt when there is none to open.
    std::optional<std::string> BrowserUrl() const;
    static std::optional<std::string> BrowserUrl(const std::string& address, int32_t port);

    void cmdSearchZelm_Click();
    void SearchTick();
    void ReceiveDevice(int32_t deviceCount);
    // Row 1.. of the result grid (0 is its header); the drop on the tree
    // is the same.
    void Grid_SearchResult_DblClick(int row);

    bool ButtonEnabled(int index) const;
    const std::string& Tag() const { return m_tag; }
    NodeKind Kind() const { return m_kind; }
    const std::vector<SearchRow>& SearchRows() const { return m_rows; }
    bool Searching() const { return m_searching; }
    int SearchProgress() const { return m_progress; }
    // A search or an add runs: the page takes no input.
    bool Busy() const;
    // The account typed into the prompt of the add under way.
    const std::string& sUserTmp() const { return m_userTmp; }
    const std::string& sPassTmp() const { return m_passTmp; }

    static SearchRow RowOf(int number, const Found& found);
    // The slots 0..15 with an address.
    static int UsedSlots(const ZelmInfoArray& zelm);

private:
    void Enable(std::initializer_list<int> on, std::initializer_list<int> off);
    void Changed();
    void Log(const char* procedure, const std::string& message) const;
    // "C3-12" → {3, 12}; nullopt when the key does not parse.
    static std::optional<std::pair<int, int>> ChannelOfKey(const std::string& key);
    std::optional<int> TagRecorder() const;
    void EndSearch(std::vector<SearchRow> rows);
    void FullTable() const;
    void AddFound(int16_t slot, const std::string& address, int32_t port,
                  const std::optional<Account>& account);

    Seams m_seams;
    std::string m_tag;
    NodeKind m_kind = NodeKind::Recorder;
    std::array<bool, kButtons> m_enabled{true, false, false, false, false, false};
    std::vector<SearchRow> m_rows;
    bool m_searching = false;
    int m_progress = 0;
    int m_ticks = 0;
    bool m_prompting = false;
    std::string m_userTmp;
    std::string m_passTmp;
    std::unique_ptr<AddZelmProbe> m_probe;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
