// Users and groups: tables UserData (one row per account) and UserGroup
// (seven rows; a group's number is its position), loaded once at start-up
// into g_UserData and g_UserGroup.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One account. sPSWD holds the stored credential: a salted one-way hash, or
// in older databases the plain password; compare typed passwords with
// Module_DB_Access::VerifyUserPassword, never directly.
struct UserDataItem {
    std::string sUser;
    std::string sPSWD;
    int16_t bEnable = 0;
    std::string sCorp;
    std::string sPhone;
    std::array<std::string, 2> sEmail;  // sMainEmail, sSubEmail
    std::string sMobile;
    std::string sPhoto;
    int16_t iGroup = 0;    // index into g_UserGroup
    int16_t bChanged = 0;  // setup program: edited
};

// One group; a smaller iPower sees more channels (a channel is shown when
// the group's iPower <= the channel's iPower).
struct UserGroupItem {
    int16_t iID = 0;
    std::string sName;
    int16_t bSetupConfigEn = 0;
    int16_t bRecordEn = 0;
    int16_t bPlaybackEn = 0;
    int16_t bAudiokEn = 0;
    int16_t bChanged = 0;  // setup program: edited
    int16_t iPower = 0;
    int16_t bPTZEn = 0;
};

// Entry i = row i of UserData in table order; after loading it holds at
// least one entry (a blank one when there is no account).
extern std::vector<UserDataItem> g_UserData;
// The setup program's edit copy: same length, blank after loading.
extern std::vector<UserDataItem> g_UserDataEdit;
// Number of loaded accounts of group 0.
extern int32_t g_Group0UserCount;
// Entry i = group number i (row i of UserGroup).
extern std::vector<UserGroupItem> g_UserGroup;
// The setup program's edit copy: same length, blank after loading.
extern std::vector<UserGroupItem> g_UserGroupEdit;

namespace Module_DB_Access {

// Loads UserData. Returns the number of rows read; 0 when the table is empty
// (the lists then hold one blank entry) or does not open (nothing touched).
// Failures are logged under "Module_DB_Access - GetUser".
int32_t GetUser();

// Loads UserGroup. 1 when the table was read, 0 when it does not open.
// Failures are logged under "Module_DB_Access - LoadGroup".
int32_t LoadGroup();

// The groups a station has: rows 0 to 6 of UserGroup.
inline constexpr size_t kGroupCount = 7;

// The built-in user the programs run as while no account exists. Its
// DefaultStart and Pattern rows belong to no account and are always kept.
inline constexpr const char* kAnonymousUser = "Anonymous_Freeuser";

// Clears the way for SaveUser, which must follow it in the same
// transaction: when UserData holds rows, deletes them and every DefaultStart
// and Pattern row whose sOwner is neither kAnonymousUser nor the name of an
// entry of g_UserData (compared exactly, letter case counting; a NULL owner
// goes). When UserData holds no row nothing is deleted, so the rows of
// earlier owners stay. True when done (one transaction); a failure is logged
// under "Module_DB_Access - DELUser" and changes nothing.
bool DELUser();
// The same inside the caller's Transaction; throws on a failure.
void DELUserWithin();

// Replaces the rows of UserData by one row per entry of g_UserData with a
// name, in list order, then adds a DefaultStart row with the defaults for
// every such user who has none (existing rows are kept as they are). True
// when done (one transaction); a failure is logged under
// "Module_DB_Access - SaveUser" and the old rows stay.
bool SaveUser();
// The same inside the caller's Transaction; throws on a failure.
void SaveUserWithin();

// Writes every marked entry i (0 to 6) of g_UserGroup into row i of
// UserGroup in table order (all but iID) and clears the marks of the
// entries written. True when done (one transaction); a failure (a marked
// group without its row among them) is logged under
// "Module_DB_Access - SaveGroup", writes nothing and keeps the marks.
bool SaveGroup();
// The writes inside the caller's Transaction, marks left alone (the caller
// clears them once it has committed); throws on a failure.
void SaveGroupWithin();

// True when `typed` is the password of the stored credential `storedPSWD`
// (a hash; or a legacy plain password, compared exactly).
bool VerifyUserPassword(const std::string& storedPSWD, const std::string& typed);
// The credential to store for a newly typed password (a salted hash).
std::string MakeUserPassword(const std::string& plain);

// The login check: the first entry of g_UserData whose sUser equals `user`
// exactly decides; its index when `password` matches it, else -1.
int32_t FindLoginUser(const std::string& user, const std::string& password);
// The screen-unlock check: some entry named `user` has the typed password.
bool CheckUnlockPassword(const std::string& user, const std::string& password);

}  // namespace Module_DB_Access
