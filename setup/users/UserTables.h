// The rules of the working account list (g_UserDataEdit) that the users
// page and the account dialog share: counting the accounts, checking a
// name, adding or changing an account, removing one, and the seven group
// names. An entry whose name is empty holds no account (the placeholder of
// an empty table, or a removed account); entries keep their index for the
// life of the program, so the page's keys and the dialog's index stay valid
// until it ends. Names are compared whole and case-sensitively. Every
// change marks its entry (bChanged) for the exit check and the save.
//
// Everything here runs on the user-interface thread.
#pragma once

#include "common/config/Module_DB_Access_Users.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Module_GridProcess {

// The entry the account dialog edits; kNewUser while it adds one. The page
// sets it before every opening; SetUser_Modify sets it back to kNewUser.
inline constexpr int16_t kNewUser = -3;
extern int16_t g_EditUserIndex;
// The account dialog's mode for the name check: 1 while an existing
// account is changed, 0 while one is added.
extern int16_t iTmpchk;

// The name no new account may take: older databases hold it as a stand-in.
inline constexpr const char* kReservedUserName = "Empty";

// The working entries that hold an account (a non-empty name; "Empty"
// counts).
int16_t SetUser_TotalNum();

// True when `name` may be used. Change mode (iTmpchk 1): any name while
// g_EditUserIndex is below 0; else the edited entry's own name passes and
// the name of any other entry fails. Add mode: a name some entry holds
// fails, as does kReservedUserName. Callers refuse an empty name first.
bool SetUser_CheckName(const std::string& name);

// What an account holds apart from its mark and its enable switch.
struct UserFields {
    std::string sUser;
    std::string sPSWD;  // the stored credential, as it is to be stored
    std::string sCorp;
    std::string sPhone;
    std::string sMainEmail;
    std::string sSubEmail;
    std::string sMobile;
    int16_t iGroup = 0;
    std::string sPhoto;
};

// Writes `fields` into the entry at g_EditUserIndex and marks it. For
// kNewUser the single blank entry of an empty list is used, else an entry is
// appended (the saved list g_UserData grows with it, so that the save finds
// a counterpart at the new index); blanks of removed accounts are not
// reused. bEnable keeps its value. g_EditUserIndex returns to kNewUser. An
// index outside the list changes nothing (logged). Returns 0. The name is
// not checked here: the dialog calls SetUser_CheckName first.
int16_t SetUser_Modify(const UserFields& fields);

// Blanks the entry at index in place: every text empty, iGroup 0, marked;
// bEnable keeps its value. An index outside the list changes nothing.
// Returns 0. The database row goes when the operator saves.
int16_t SetUser_Delete(int16_t index);

// Copies the names of the seven groups of g_UserGroup, in group order, into
// names, so that a name's place is the iGroup of its members. False, names
// untouched, when names does not hold exactly seven elements or the group
// list fewer than seven (logged).
bool MyGroup_GetList(std::vector<std::string>& names);

}  // namespace Module_GridProcess
