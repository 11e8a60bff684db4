// The brand template table: 55 slots in a fixed order, each a BrandId and
// three texts (form, group and model text) that CGI_LoadBrandProfiles reads
// into profiles when the engine starts.
//
// The texts are data files (devicecmd/brands/brandNN.form.txt, .group.txt,
// .model.txt, NN the BrandId) compiled into the library; a folder given as
// the profile path holds files of the same names that replace the built-in
// texts of their slot. A slot without texts loads no profile, so its
// commands end as "no template".
//
// Grammar, common to the three texts: tokens separated by blanks, tabs and
// line ends; a token beginning "//" drops the rest of its line; a label
// "(...)" is skipped (in the group text only one whose "(" is followed by a
// number, so that commands such as "(s)->(no)" survive); numbers are read
// from a token's leading digits (no digits: 0); sections are taken by
// position and count alone.
//
// The texts are checked as they are read: a text that ends early, a count
// over its limit (lists 128, capabilities 40, query indexes 38, parameters
// of a group 60) or a text longer than its field drops the slot with a line
// on the standard output naming the slot and the token.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "devicecmd/BrandProfile.h"

namespace tamblet {

struct BrandSlot {
    int32_t brandId;
    const char* name;  // for reference only; selection is by BrandId
};
inline constexpr int kBrandSlotCount = 55;
extern const BrandSlot kBrandSlots[kBrandSlotCount];

// One built-in text: file name ("brand01.form.txt") and contents.
struct BuiltInBrandText {
    const char* file;
    const char* text;
};
extern const BuiltInBrandText kBuiltInBrandTexts[];
extern const int kBuiltInBrandTextCount;

// Parse one text into `profile` (the form text first: it sets name and
// BrandId). → true; false with `error` ("token 17 \"xyz\": text ends early")
// when the text breaks a rule above.
bool CGI_ParseFormTable(std::string_view text, BrandCgiProfile& profile, std::string& error);
bool CGI_ParseGroupTable(std::string_view text, BrandCgiProfile& profile, std::string& error);
bool CGI_ParseModelTable(std::string_view text, BrandCgiProfile& profile, std::string& error);

// Loads the profiles of the selected slots in slot order: every slot for an
// empty list, else the slots whose BrandId the list names (entries without a
// slot are skipped). `profilePath` (may be empty) names a folder whose slot
// files replace the built-in ones. A slot whose texts are missing or broken
// is left out (broken: with a line naming slot and token). → true.
bool CGI_LoadBrandProfiles(const std::string& profilePath, const std::vector<int>& brands,
                           std::vector<BrandCgiProfile>& out);

// Look-ups: the first match, or nullptr.
const GroupScript* CGI_FindGroupScript(const BrandCgiProfile& profile, int32_t groupCode);
const ModelTransferGroup* CGI_FindModelGroup(const BrandCgiProfile& profile, int32_t groupCode);
const CgiGroupDef* CGI_FindGroupDef(const BrandCgiProfile& profile, int32_t groupNumber);

}  // namespace tamblet
