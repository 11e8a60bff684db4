// Stand-ins of the save's writers, of the login user's layout records, of
// the exit's window, sender and process and of its timer, each call one
// line of a shared log; recorder slots to edit; and the database file's
// contents as text.
#pragma once

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "setup/shell/ExitFlow.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "tests/support/ManualTimer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace savetest {

using Lines = std::vector<std::string>;

// Every call as one line: "SaveMyZelm 2", "DelZelm_AllDate 3 drop",
// "RunEventAction S5 as alice". The write named by `failAt` throws.
// ExistsTableQuery answers from `tables` (recorder numbers). While `locked`
// another program holds the write lock: Begin throws SaveLockBusy.
struct FakeWriters : SaveWriters {
    Lines& log;
    std::string failAt;
    std::set<int16_t> tables;
    bool locked = false;

    explicit FakeWriters(Lines& shared) : log(shared) {}

    void Call(const std::string& line) {
        log.push_back(line);
        if (!failAt.empty() && line == failAt) throw std::runtime_error(line + " failed");
    }
    void Begin() override {
        Call("Begin");
        if (locked) throw SaveLockBusy();
    }
    void Commit() override { Call("Commit"); }
    void Rollback() override { log.push_back("Rollback"); }
    void SaveMyDefault() override { Call("SaveMyDefault"); }
    void StartUp_Reg() override { Call("StartUp_Reg"); }
    void SaveMyZelm(int16_t slot) override { Call("SaveMyZelm " + std::to_string(slot)); }
    void DelZelm_AllDate(const std::string& number, bool drop) override {
        Call("DelZelm_AllDate " + number + (drop ? " drop" : " empty"));
    }
    bool ExistsTableQuery(int16_t number, bool finished) override {
        Call("ExistsTableQuery " + std::to_string(number) + (finished ? " finished" : " unfinished"));
        return tables.count(number) != 0;
    }
    void CopyTable(int16_t number, bool finished) override {
        Call("CopyTable " + std::to_string(number) + (finished ? " finished" : " unfinished"));
    }
    void DelCH_AllDate(int16_t number, const std::string& list) override {
        Call("DelCH_AllDate " + std::to_string(number) + " [" + list + "]");
    }
    void CleanMDROI() override { Call("CleanMDROI"); }
    void SetROISet() override { Call("SetROISet"); }
    void CleanEventDB() override { Call("CleanEventDB"); }
    void SetOBLossROI() override { Call("SetOBLossROI"); }
    void CleanTripWireROI() override { Call("CleanTripWireROI"); }
    void SetTripWireROI() override { Call("SetTripWireROI"); }
    void SetEventInfo() override { Call("SetEventInfo"); }
    void SaveScreenLayout() override { Call("SaveScreenLayout"); }
    void DELUser() override { Call("DELUser"); }
    void SaveUser() override { Call("SaveUser"); }
    void SaveGroup() override { Call("SaveGroup"); }
    void SaveEventDB() override { Call("SaveEventDB"); }
    void SaveEMapGroup() override { Call("SaveEMapGroup"); }
    void SaveEMapIcon() override { Call("SaveEMapIcon"); }
    void SaveMyListenServer() override { Call("SaveMyListenServer"); }
    void SetEventSnapshotStorage() override { Call("SetEventSnapshotStorage"); }
    void RemovePictures() override { Call("RemovePictures"); }
    void RunEventAction(const std::string& id) override {
        Call("RunEventAction " + id + " as " + g_LoginUser);
    }
};

// The layout records: the kinds in `marked` are marked; a save of one is
// "Save <kind> as <owner>".
struct FakeLayouts : LayoutCopies {
    Lines& log;
    std::set<Kind> marked;

    explicit FakeLayouts(Lines& shared) : log(shared) {}

    static const char* Name(Kind kind) {
        switch (kind) {
            case Kind::DefaultStart:
                return "DefaultStart";
            case Kind::Patterns:
                return "Patterns";
            case Kind::VideoWalls:
                return "VideoWalls";
            case Kind::FullScreenSequences:
                return "FullScreenSequences";
        }
        return "?";
    }
    bool Marked(Kind kind) const override { return marked.count(kind) != 0; }
    void Save(Kind kind, const std::string& owner) override {
        log.push_back(std::string("Save ") + Name(kind) + " as " + owner);
    }
    void Committed() override { marked.clear(); }
    void RolledBack() override { log.push_back("Layouts rolled back"); }
};

// A timer the test fires by hand.
using FakeTimer = testsupport::ManualTimer;

// The window, the sender and the process: each call one line of the shared
// log. A box waits for the test's answer; the sender is idle after
// `stepsUntilIdle` steps (never when negative).
struct FakeExit : ExitSeams {
    Lines& log;
    std::set<std::filesystem::path> files;
    int stepsUntilIdle = 0;
    bool starts = true;
    std::vector<Answer> open;

    explicit FakeExit(Lines& shared) : log(shared) {}

    void Ask(int32_t text, const MsgBoxStyle& style, Answer answer) override {
        log.push_back((style.yesNo ? "Ask " : "Tell ") + std::to_string(text));
        open.push_back(std::move(answer));
    }
    // Closes the box opened last with `result`.
    void Answer(Module_PublicFunction::MsgBoxResult result) {
        ASSERT_FALSE(open.empty()) << "no box is open";
        ExitSeams::Answer answer = std::move(open.back());
        open.pop_back();
        if (answer) answer(result);
    }
    void StopSenderTimer() override { log.push_back("StopSenderTimer"); }
    void StartSenderTimer() override { log.push_back("StartSenderTimer"); }
    void SenderStep() override {
        log.push_back("SenderStep");
        if (stepsUntilIdle > 0) --stepsUntilIdle;
    }
    bool SenderIdle() override { return stepsUntilIdle == 0; }
    std::size_t SenderLinesLeft() override {
        return stepsUntilIdle < 0 ? 3 : static_cast<std::size_t>(stepsUntilIdle);
    }
    std::string SenderBacklog() override { return "3 notification line(s) queued"; }
    void ShowWaiting(std::size_t left) override { log.push_back("ShowWaiting " + std::to_string(left)); }
    void ShowSaveWaiting(bool waiting) override { log.push_back(waiting ? "SaveWaiting" : "SaveWaited"); }
    bool FileExists(const std::filesystem::path& file) override { return files.count(file) != 0; }
    bool StartProgram(const std::string& program) override {
        log.push_back("StartProgram " + program);
        return starts;
    }
    void SaveSystemLog(int32_t time, const std::string& user, const std::string& text) override {
        log.push_back("SaveSystemLog " + std::to_string(time) + " " + user + " " + text);
    }
    void ReleaseDatabase() override { log.push_back("ReleaseDatabase"); }
    void UnloadWindows() override { log.push_back("UnloadWindows"); }
    void EndProgram() override { log.push_back("EndProgram"); }
};

// Recorder slot `slot` configured in the saved copy: an address, HTTP port
// 80 and `channels` channels with addresses (ids unset, so each channel's id
// is its number).
inline void Configure(int slot, int channels = 4) {
    ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(slot)];
    z.iZelm_Num = static_cast<int16_t>(slot + 1);
    z.sZelm_Name = "Recorder " + std::to_string(slot + 1);
    z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
    z.iZelm_HttpPort = 80;
    z.iZelm_Maxchannel = static_cast<int16_t>(channels);
    z.lSub_CH_IntelligentID.fill(-1);
    for (int c = 0; c < channels; ++c) {
        z.sSub_CH_IP[static_cast<std::size_t>(c)] =
            "192.168." + std::to_string(slot) + "." + std::to_string(c + 1);
        z.iSub_Channel[static_cast<std::size_t>(c)] = static_cast<int16_t>(c + 1);
    }
}

// Every row of every table and the schema itself, as text.
inline std::string DumpDatabase() {
    db::Connection& connection = Module_DB_Access::SharedConnection();
    std::vector<std::string> tables;
    {
        db::RowReader names(connection, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (names.Step()) tables.push_back(names.Column(0).ToText());
    }
    std::string dump;
    {
        db::RowReader schema(connection, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
        while (schema.Step())
            dump += schema.Column(0).ToText() + " " + schema.Column(1).ToText() + " " +
                    schema.Column(2).ToText() + "\n";
    }
    for (const std::string& table : tables) {
        if (table.rfind("sqlite_", 0) == 0) continue;
        db::RowReader rows(connection, "SELECT * FROM \"" + table + "\" ORDER BY rowid");
        while (rows.Step()) {
            dump += table + ":";
            for (int i = 0; i < rows.ColumnCount(); ++i) {
                const db::Value v = rows.Column(i);
                dump += "|" + (v.IsNull() ? std::string("NULL") : v.ToText());
            }
            dump += "\n";
        }
    }
    return dump;
}

// The first column of each row `sql` gives, as text.
inline std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    db::RowReader rows(Module_DB_Access::SharedConnection(), sql);
    while (rows.Step()) values.push_back(rows.Column(0).ToText());
    return values;
}

}  // namespace savetest
