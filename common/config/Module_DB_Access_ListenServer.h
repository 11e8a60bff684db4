// Notification profiles: table ListenServer, three rows (profiles 1 to 3),
// each one mail account, one FTP server, one alert receiver and one warning
// sound; loaded once at start-up into g_ListenServer. A part of a profile
// is set up when its key field holds a value: an empty key field, or the
// word "Empty" the table ships with, means it is not (ProfilePartSetUp).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// One profile; the passwords hold their clear values in memory only (they
// are stored protected).
struct ListenServerInfo {
    std::string sMailFrom;
    std::string sMailServer;
    int32_t lMailPort = 0;
    std::string sMailUser;
    std::string sMailPassword;
    std::string sMailName;
    std::string sMailReceipt;
    std::string sFTPserverIP;
    int32_t iFTPPort = 0;
    std::string sFTPUser;
    std::string sFTPPassword;
    std::string sFTPPath;
    std::string sAlertIP;
    int32_t iAlertPort = 0;
    std::string sAlertUser;
    std::string sAlertPassword;
    std::string sAlertText;
    std::string sWaringName;   // description of the warning sound
    std::string sWarningPath;  // wave file; empty: no sound
    int16_t bChanged = 0;      // setup program: edited
};

// The three profiles, indexed by profile number 1..3; another number throws
// std::out_of_range.
struct ListenServerProfiles {
    std::array<ListenServerInfo, 3> profiles;
    ListenServerInfo& operator[](int profile) { return profiles.at(static_cast<size_t>(profile - 1)); }
    const ListenServerInfo& operator[](int profile) const {
        return profiles.at(static_cast<size_t>(profile - 1));
    }
    static constexpr int size() { return 3; }
};

extern ListenServerProfiles g_ListenServer;
// The setup program's edit copy; the loader does not touch it.
extern ListenServerProfiles g_ListenServerEdit;

namespace Module_DB_Access {

// The word a key field holds for a part that is not set up.
inline constexpr const char* kProfilePartNotSetUp = "Empty";
// The one rule of both programs for a part's key field (sMailFrom,
// sFTPserverIP, sAlertIP, the sound's field): not empty and not "Empty".
inline bool ProfilePartSetUp(const std::string& keyField) {
    return !keyField.empty() && keyField != kProfilePartNotSetUp;
}

// Loads the first three rows of ListenServer, by position, into profiles 1
// to 3. Failures are logged under "Module_DB_Access - GetListenServer".
void GetListenServer();
// Writes profile `profile` (1..3) into its row (aID), made when missing;
// passwords are stored protected, every text (the warning-sound path the
// loader put in place of a missing file among them) as the profile holds
// it. True when written; a failure is logged under
// "Module_DB_Access - SaveListenServer" and changes nothing.
bool SaveListenServer(int profile, const ListenServerInfo& info);
// The same inside the caller's Transaction; throws on a failure.
void SaveListenServerWithin(int profile, const ListenServerInfo& info);

// Writes every profile of g_ListenServer that carries its mark into its row
// (SaveListenServer); the rows of the others are not touched, and the marks
// stay as they are. True when done (one transaction); a failure is logged
// under "Module_DB_Access - SaveMyListenServer" and changes nothing.
bool SaveMyListenServer();
// The same inside the caller's Transaction; throws on a failure.
void SaveMyListenServerWithin();

// The sound played when a profile's warning file is missing:
// <installation folder>/wav/alert.wav.
std::string DefaultWarningSound();

}  // namespace Module_DB_Access
