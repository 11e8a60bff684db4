// The save of the setup program: every marked edit of the working copies
// (WorkingCopies.h) goes back into its saved copy and into the database, in
// one transaction, in this order:
//
//   1  a login user whose accounts are all gone becomes "Anonymous_Freeuser"
//      before anything is written for him
//   2  system defaults (and the autostart entry, just before the commit)  S2
//   3  recorders 1 to 16 (own settings: S3); each rewritten, then its
//      recorded data kept in step: a removed one loses its index tables,
//      events and pictures; a readdressed one (address or HTTP port) starts
//      with empty index tables (made when missing); every other written one
//      loses the events and index rows of channel ids no configured channel
//      holds any more
//   4-7 motion regions, object-loss regions, trip-wire lines, detection
//      settings                                                          S4
//      (the regions keyed by intelligent id and the settings are rewritten
//      also when a written recorder's intelligent ids changed, without S4)
//   8-12 screen layout, start-up record, patterns, users, groups          S5
//   13 event rows                                                         S6
//   14-15 e-map items, e-map icons                                        S5
//   16 notification profiles                                              S6
//   17 video walls (with more than one monitor), full-screen sequences    S5
//   18 the snapshot-storage list                                   (no event)
//
// Only after the commit do the working marks clear, the event pictures of
// removed recorders go, the device steps deferred by the edits run and the
// events S2 to S6 (those marked, in that order) write their log rows, play
// their sounds and queue their notifications. A write that fails ends the
// save: nothing is stored, every saved copy and mark is as before, no event
// is raised, one log line tells why and the result is false, for the
// caller to tell the operator.
//
// Runs on the user-interface thread; the writers do not wait on anything
// but the database, and for its write lock not at all: while another
// program holds it (the main client writing its logs) the attempt ends at
// its first write, with everything as before and no log line, and the
// caller tries again a moment later (ExitFlow).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class SaveWriters;
class WorkingCopies;

class SaveService {
public:
    static constexpr const char* kSource = "Form_Initial - SaveCheck";

    SaveService(WorkingCopies& copies, SaveWriters& writers);
    ~SaveService();
    SaveService(const SaveService&) = delete;
    SaveService& operator=(const SaveService&) = delete;

    enum class Result : uint8_t {
        Saved,   // every marked edit stored, also when nothing was marked
        Failed,  // a write failed: one log line
        Locked,  // another program held the write lock: nothing changed
    };
    Result TrySave();
    // TrySave, a locked database counted as a failure (one log line): true
    // when every marked edit is stored.
    bool SaveCheck();
    // The one log line of a save that stored nothing, with why.
    static void LogNotSaved(const std::string& why);

    // Where a save keeps the recorders' saved entries it replaces, to put
    // them back when it fails (kept between saves: a recorder's entry is
    // large, and its texts' storage is used again).
    struct RecorderStore;

private:
    WorkingCopies& copies_;
    SaveWriters& writers_;
    std::unique_ptr<RecorderStore> store_;
};
