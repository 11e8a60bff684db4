// The program's windows as the service window's tray menu, system mode,
// language switch, screen lock and exit reach them. The start-up's set of
// windows (ClientWindows) implements it and hands itself to the service
// window; without one the service window knows no other window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ShellWindows {
public:
    virtual ~ShellWindows() = default;

    // The loaded windows, first loaded first, by window name ("Form_COM",
    // "Form_SendEvent", "Form_MainViewer", ...); the service window itself
    // is not among them.
    virtual std::vector<std::string> LoadedWindows() = 0;
    // Unloads one of them: its own unload handling runs (a video window
    // stops its video, keeps its layout and unregisters). A name that is not
    // loaded does nothing; a failure throws.
    virtual void UnloadWindow(const std::string& name) = 0;
    // Takes a window's mouse and keyboard input away or gives it back.
    // index: the monitor of a full-screen window or the wall of a video-wall
    // window, -1 for the others.
    virtual void EnableWindow(const std::string& name, int16_t index, bool enabled) = 0;
    // Re-captions one main window in the current language.
    virtual void ChangeLanguage(const std::string& name) = 0;
    // The title of a full-screen or video-wall window.
    virtual void SetCaption(const std::string& name, int16_t index, const std::string& caption) = 0;

    // Loads the main viewer, has it rebuild its list of events awaiting
    // reset, shows it and brings it to the front.
    virtual void OpenMainViewer() = 0;
    // Loads and shows the window of video wall `wall` (0-based).
    virtual void OpenVideoWall(int16_t wall) = 0;
    // Starts the video-wall sequencing so that its first step comes next.
    virtual void StartWallSequence() = 0;
    // Runs the actions of a system event group (channel -1 for none).
    virtual void RunEventAction(const std::string& group, int32_t channel, const std::string& text) = 0;
};
