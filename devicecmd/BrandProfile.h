// What the engine knows of one brand: its three texts (form, group and
// model text) read into one profile. Which HTTP requests exist, which
// parameters each command group reads and writes, how values are mapped and
// how replies are cut into values all come from here; the engine's code knows
// no brand's URLs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tamblet {

inline constexpr int32_t kNoIndex = 255;   // form, group code, parse form or <m> form: none
inline constexpr int32_t kNoValueMap = 1;  // value map code: the value passes unchanged
inline constexpr int32_t kNoDelay = 1;     // set delay time: none

struct ValueMap {  // code 100 + k
    int32_t code = 0;
    std::vector<std::string> values;
};
struct ValueRange {  // code 200 + k
    int32_t code = 0;
    std::vector<int32_t> entries;
};
struct ValueStringMap {  // code 300 + k; pairs of (item text, device text)
    int32_t code = 0;
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

struct CgiParamDef {
    std::string friendlyName;
    int32_t getForm = kNoIndex;
    int32_t setForm = kNoIndex;
    int32_t groupCode = kNoIndex;  // index into the group map texts, for <g>
    std::string paramName;         // "%" read as a blank; "255" for none
    int32_t valueMapCode = kNoValueMap;
    int32_t getParseForm = kNoIndex;
    int32_t setParseForm = kNoIndex;
    int32_t matchForm = kNoIndex;
    int32_t setDelay = kNoDelay;  // milliseconds
};

struct CgiGroupDef {
    std::string name;
    int32_t groupNumber = 0;
    std::vector<CgiParamDef> params;
};

// The action types as the group texts name them in their comments ("_STRCAT_"
// is STRCAT here: a name with a leading underscore and a capital is the
// compiler's).
enum ActionType : int32_t {
    ADD = 1,
    MULTI = 2,
    FIX = 3,
    COPY = 4,
    COMBINE = 5,
    PARSE = 6,
    REMOVE = 7,
    CLEAR = REMOVE,
    PARSECOPY = 8,
    STRCAT = 9,
    REPLACE = 10,
    HEX_TO_LONG = 11,
    LONG_TO_HEX = 12,
};

struct GroupAction {  // id 100 + position
    int32_t id = 0;
    int32_t type = 0;
    std::string command;
    int32_t paramIndex = 0;
};
struct GroupCondition {  // id 200 + position
    int32_t id = 0;
    std::string text;
    int32_t actionId = 0;
};
struct QueryCondition {
    std::string text;
    std::vector<int32_t> indexes;  // negated: write-only
};
struct ParamRange {
    int32_t itemIndex = 0, start = 0, end = 0, step = 0;
};

struct GroupScript {
    int32_t groupCode = 0;
    std::vector<GroupAction> actions;
    std::vector<GroupCondition> conditions;
    std::vector<int32_t> getList;  // action ids (100..199) and condition ids (200..)
    std::vector<int32_t> setList;
    int32_t queryFlag = 0;
    std::vector<QueryCondition> queryConditions;
    std::vector<uint8_t> capabilities;  // per item: 0 none, 1 read, 2 write, 3 both
    std::vector<ParamRange> ranges;
};

enum ModelTransferType : int32_t {
    MODEL_TRANSFER_GET_VALUE = 1,
    MODEL_TRANSFER_SET_VALUE = 2,
    MODEL_TRANSFER_GET_CAP = 3,
    MODEL_TRANSFER_GET_RANGE = 4,
};
struct ModelTransfer {  // id 100 + position
    int32_t id = 0;
    int32_t type = 0;
    int32_t paramIndex = 0;
    std::string condition;
    std::string value;
};
struct ModelEntry {
    std::string name;  // matched as a prefix of the model item
    std::vector<ModelTransfer> transfers;
};
struct ModelTransferGroup {
    int32_t groupCode = 0;
    int32_t modelIndex = 0;  // the item that holds the camera's model name
    std::vector<ModelEntry> models;
};
struct CapabilityModel {
    std::string name;
    std::string capability;
};

struct BrandCgiProfile {
    int32_t brandId = 0;
    std::string brandName;
    // Request paths a camera initialisation sends, in order: "#" the channel,
    // "<u>"/"<w>" user and password; a "$" makes a POST (body after it), an
    // "@" a PUT whose body is the query after it converted to XML.
    std::vector<std::string> cameraInitMessages;

    std::vector<std::string> cgiForms;
    std::vector<std::string> groupMaps;
    std::vector<ValueMap> valueMaps;
    std::vector<ValueRange> valueRanges;
    std::vector<ValueStringMap> valueStringMaps;
    std::vector<std::string> parseForms;  // "%" read as a blank, "(t)" as a tab
    std::vector<std::string> matchForms;
    std::vector<CgiGroupDef> groups;
    std::vector<GroupScript> scripts;
    std::vector<ModelTransferGroup> modelGroups;
    std::vector<CapabilityModel> capabilityModels;
    std::string defaultCapability = "{}{}{}";
};

}  // namespace tamblet
