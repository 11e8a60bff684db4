// The login user's layout records in the setup program, each held twice as
// the other working copies are (WorkingCopies.h): the saved copy holds what
// the database holds, the working copy is what the pages and the recorder
// clean-up change, and a mark on each working record tells the save and
// the exit that it changed.
//
//   saved copy                working copy (edit.)     changed mark
//   g_PatternInfo             patterns                 bChanged per pattern
//   g_DefaultStart            defaultStart             bChanged
//   g_VideoWallInfo           walls                    bChanged per wall (only with
//                                                        more than one monitor)
//   (kept here)               fullscreens              bChanged per sequence: by channel,
//                                                        by recorder, by pattern, of each
//                                                        full-screen window
//
// The save (SaveService) reaches them through LayoutCopies: it writes the
// start-up record and the patterns after the screen layout, the walls and
// the full-screen sequences near its end, all in its one transaction, as
// the rows of the user it saves for (the login user, or the built-in user
// once every account is gone). A failed or refused write fails the whole
// save: the saved copies are put back and the marks kept.
//
// Everything runs on the user-interface thread.
#pragma once

#include "setup/layout/LayoutCleanup.h"
#include "setup/shell/WorkingCopies.h"

#include <optional>
#include <string>
#include <vector>

class LayoutRecords final : public LayoutCopies {
public:
    static constexpr const char* kPatternSource = "Form_Initial - CheckPatternAfterZelmChange";
    static constexpr const char* kSequenceSource = "Form_Initial - CheckDefaultStartAfterZelmChange";

    // The start-up's one call, after the login (g_LoginUser), the monitor
    // count (g_MonitorCount) and the shared tables with the screen layout
    // are loaded and WorkingCopies::InitialSetValue ran: reads the login
    // user's patterns, start-up record, video walls (only with more than
    // one monitor) and the three sequences of each full-screen window of
    // the screen layout, and gives every working copy its saved copy, marks
    // the loaders set included. A sequence whose row could not be read
    // whole is kept as it is stored: never cleaned, never written.
    void Load();

    // The clean-up after the recorder pages changed g_ZelmInfoEdit
    // (LayoutCleanup.h), in the callers' order: a removed recorder runs
    // the pattern check and then iMode 0, 1 and 2; a recorder whose
    // channels the camera settings window changed runs the pattern check
    // and iMode 0 and 1.
    void AfterRecorderRemoved();
    void AfterChannelsChanged();
    // The steps one by one, over g_ZelmInfoEdit and g_MonitorCount; each
    // log line goes to the system log under its source above.
    void CheckPatternAfterZelmChange();
    void CheckDefaultStartAfterZelmChange(int16_t iMode);

    // LayoutCopies
    bool Marked(Kind kind) const override;
    void Save(Kind kind, const std::string& owner) override;
    void Committed() override;
    void RolledBack() override;

    // The working copies.
    LayoutCleanup::LayoutEdits edit;
    // The pattern list as the last pattern check left it before it dropped
    // patterns: the old ids and names.
    std::vector<PatternInfo> patternsBefore;

private:
    // The saved copies as a save found them, until it ends.
    struct Kept {
        std::optional<DefaultStartInfo> defaultStart;
        std::optional<std::vector<PatternInfo>> patterns;
        std::optional<std::vector<VideoWallInfo>> walls;
        std::optional<std::vector<LayoutCleanup::FullscreenSequences>> fullscreens;
    };

    void SaveDefaultStart();
    void SavePatterns(const std::string& owner);
    void SaveWalls();
    void SaveFullscreens(const std::string& owner);

    // The saved copies of the full-screen sequences.
    std::vector<LayoutCleanup::FullscreenSequences> savedFullscreens_;
    Kept kept_;
};
