// The offline player's application object: owns the player's modules, its
// playback engine and the state the windows share.
//
// Start-up is an ordered list of steps, each with its undo; shut-down runs
// the undo of every step that was done, last first, after the engine's
// threads and playback have ended. A step that registers the message
// modules, creates the media caches or the decode thread's session and
// fails leaves every later step undone: the window still opens, without
// playback, and shows StartupError() once.
//
// The module calls go through PlayerModules, so a test counts them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/app/CPlayerCommandLineInfo.h"
#include "player/app/OsdSettings.h"
#include "player/engine/PlayerEngine.h"

// The module calls of the start-up and shut-down.
class PlayerModules {
public:
    virtual ~PlayerModules() = default;
    virtual void PjlibAddRef() = 0;
    virtual void PjlibRelease() = 0;
    virtual void MctCreate() = 0;
    virtual void MctDestroy() = 0;
    virtual void InitMemPoolMedia(int audioBuffers, int videoBuffers, int videoFrames) = 0;
    virtual void ReleaseMemPoolMedia() = 0;
    // → module id, or 0xFFFF.
    virtual uint16_t RegisterModule() = 0;
    virtual void UnregisterModule(uint16_t module) = 0;
    // → cache id, or -1.
    virtual int MPM_CreateMediaCacheChecked(int audioBlocks, int videoBlocks) = 0;
    virtual void DestroyMediaCache(int cache) = 0;
    // The decode thread's reader session on `cache`, notices to `module`: → id or -1.
    virtual int RegisterSession(int cache, uint16_t module) = 0;
    virtual void UnregisterSession(int session) = 0;
    virtual void PlayTimeCtrlInit(uint16_t owner) = 0;
    virtual void PlayTimeCtrlExit() = 0;
    virtual void AudioPlayInit() = 0;
    virtual void AudioPlayExit() = 0;
    virtual void CodecInit(int count) = 0;
    virtual void CodecShutdown() = 0;
    virtual int16_t OpenVideoDecoder(uint16_t type) = 0;
    virtual void CloseVideoDecoder(int16_t slot) = 0;
    // Releases the mounted media database.
    virtual void PlayerRelease() = 0;
};

// The real modules.
std::unique_ptr<PlayerModules> MakePlayerModules();

class CPlayerApp {
public:
    // The three video decoders of the start-up, in the order opened.
    static constexpr uint16_t kDecoderTypes[3] = {0x300, 0x100, 0x400};
    static constexpr int kChannelNameRecords = 64;
    static constexpr int kChannelNameBytes = 260;

    // Runs the start-up.
    explicit CPlayerApp(std::unique_ptr<PlayerModules> modules = MakePlayerModules());
    // Runs the shut-down.
    ~CPlayerApp();
    CPlayerApp(const CPlayerApp&) = delete;
    CPlayerApp& operator=(const CPlayerApp&) = delete;

    // Parses the command line into the command-line record.
    void ParseCommandLine(int argc, const char* const* argv) { commandLine.ParseArguments(argc, argv); }

    // Empty when every step ran; otherwise what failed, for one message.
    const std::string& StartupError() const { return m_startupError; }
    // Whether playback can work (the steps up to the decoders ran).
    bool CanPlay() const { return m_canPlay; }
    // Names of the start-up steps that ran, in order.
    const std::vector<std::string>& StepsDone() const { return m_done; }

    PlayerEngine& Engine() { return m_engine; }
    // The module the media database manager's replies come to (0xFFFF without).
    uint16_t ReplyModule() const { return m_replyModule; }
    PlayerState& State() { return m_engine.State(); }

    // A media database was mounted (released at shut-down).
    void SetDatabaseMounted(bool mounted) { m_databaseMounted = mounted; }

    CPlayerCommandLineInfo commandLine;
    std::string programFolder;     // ends with '/'
    std::string lastDatabasePath;  // starts as the program folder
    std::string lastOpenedFile;
    std::array<uint32_t, 65> channelPresent{};  // by channel number 1 to 64
    std::vector<uint8_t> channelNames;          // 64 records of 260 bytes
    OsdSettings osd;

private:
    struct Step {
        const char* name;
        std::function<bool()> run;  // false: a failure that ends the start-up
        std::function<void()> undo;
    };
    std::vector<Step> Steps();
    void Shutdown();

    std::unique_ptr<PlayerModules> m_modules;
    PlayerEngine m_engine;
    PlayerMedia m_media;
    uint16_t m_replyModule = 0xFFFF;  // the media database manager answers here
    std::vector<Step> m_steps;
    std::size_t m_stepsDone = 0;
    std::vector<std::string> m_done;
    std::string m_startupError;
    bool m_canPlay = false;
    bool m_databaseMounted = false;
};
