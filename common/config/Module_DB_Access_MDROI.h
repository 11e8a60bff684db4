// Motion-detection regions: table MDROI, one grid per channel, loaded once
// at start-up into g_MDROI. The cell in column x and row y of a grid is
// character y * iCol + x (from 0) of sROI, "1" watched, "0" not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MDROIInfo {
    int16_t bChanged = 0;  // setup program: edited
    int16_t iZelm = 0;     // recorder number 1..16; -1 in the empty-list placeholder
    int16_t iCH = 0;       // channel number 1..64; -1 in the empty-list placeholder
    int16_t iCol = 0;
    int16_t iRow = 0;
    int16_t iMD_Sen = 0;  // 4000 low, 2000 normal, 1000 high
    std::string sROI;
};

// Entry i = row i of MDROI in table order; for an empty table one
// placeholder entry with iZelm and iCH -1.
extern std::vector<MDROIInfo> g_MDROI;
// The setup program's edit copy: same length, blank after loading.
extern std::vector<MDROIInfo> g_MDROIEdit;

namespace Module_DB_Access {

// Loads MDROI; a table that does not open leaves both lists as they were.
// Failures are logged under "Module_DB_Access - Get_NewMD_ROI".
void Get_NewMD_ROI();
// Writes one motion grid into the row `sn`, made when missing. True when
// written; a failure is logged under "Module_DB_Access - SaveMD_ROI" and
// changes nothing.
bool SaveMD_ROI(int sn, const MDROIInfo& grid);
// The same inside the caller's Transaction; throws on a failure.
void SaveMD_ROIWithin(int sn, const MDROIInfo& grid);

// Deletes every row of MDROI (an empty table is no failure). True when
// done; a failure is logged under "Module_DB_Access - CleanMDROI" and
// changes nothing.
bool CleanMDROI();
// The same inside the caller's Transaction; throws on a failure.
void CleanMDROIWithin();

// Replaces the rows of MDROI by one row per entry i of g_MDROI whose iCH is
// 0 or more, with SN i + 1 (a skipped entry leaves a gap), in one
// transaction, and then clears the marks of g_MDROIEdit. True when done; a
// failure is logged under "Module_DB_Access - SetROISet", leaves the old
// rows and keeps the marks.
bool SetROISet();
// The rows inside the caller's Transaction, marks left alone (the caller
// clears them once it has committed); throws on a failure.
void SetROISetWithin();

// Makes `list` the empty-list placeholder (one entry, iZelm and iCH -1,
// all else 0) and `edit` one blank entry: what an empty region table loads.
template <typename Info>
void MakePlaceholderList(std::vector<Info>& list, std::vector<Info>& edit) {
    list.assign(1, Info{});
    edit.assign(1, Info{});
    list[0].iZelm = -1;
    list[0].iCH = -1;
}

// True for a list whose only entry is the empty-list placeholder (iZelm and
// iCH -1); the region lists of the detection settings follow the same rule.
template <typename List>
bool IsPlaceholderList(const List& list) {
    return list.size() == 1 && list[0].iZelm == -1 && list[0].iCH == -1;
}

}  // namespace Module_DB_Access
