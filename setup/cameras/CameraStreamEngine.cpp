/*
 * Links the numbered stream items to the view's lists and to the fields of a CamSettingItem, and
 * translates between stored codes and shown names. StreamValueName turns a stored value into list
 * text and SelectedStreamValue turns the selection back; StoredValueOnly runs both in turn.
 * StreamIndex and ShownChannel settle which stream and channel are meant, and the row helpers
 * place the detail lists through the shared counter vDetailRow.
 */
#include "setup/cameras/CameraStreamEngine.h"

#include <algorithm>
#include <exception>

#include "common/config/Module_DB_Access_Zelm.h"
#include "platform/db/Value.h"
#include "setup/cameras/Module_PublicFunction_StreamCodes.h"

namespace CameraSetting {

namespace {

constexpr const char* kNotAvailable = "N/A";

}  // namespace

std::string StreamValueName(int16_t iItem, std::string code) {
    using namespace Module_PublicFunction;
    // Items 2, 3 and 5 are stored as codes; format, resolution and quality pass through as text.
    switch (iItem) {
        case 2:
            return GetFPSMapping(code, kCodeToText);
        case 3:
            return GetsRateControl(code, kCodeToText);
        case 5:
            return GetsBitrate(code, kCodeToText);
        default:
            return code;
    }
}

namespace {

// Of each list (iItem 0..5): the stream's current value and its capability
// list.
struct StreamItemFields {
    std::string CamSettingItem::*value;
    std::string CamSettingItem::*list;
};
// The position in this table is the iItem number, so the order of the rows must not change.
constexpr StreamItemFields kStreamItemFields[] = {
    {&CamSettingItem::sVideoFormat, &CamSettingItem::sVideoFormatList},
    {&CamSettingItem::sResolution, &CamSettingItem::sResolutionList},
    {&CamSettingItem::sFPS, &CamSettingItem::sFPSRange},
    {&CamSettingItem::sRateCtrl, &CamSettingItem::sRateCtrlRange},
    {&CamSettingItem::sQuality, &CamSettingItem::sQualityRange},
    {&CamSettingItem::sBitrate, &CamSettingItem::sBitrateRange},
};

// A number outside 0 to 4 lands on row 5, so no index reaches past the table.
const StreamItemFields& FieldsOf(int16_t iItem) {
    return kStreamItemFields[iItem >= 0 && iItem < 5 ? iItem : 5];
}

}  // namespace

std::string& StoredStreamValue(CamSettingItem& item, int16_t iItem) {
    return item.*FieldsOf(iItem).value;
}

std::string& StreamListField(CamSettingItem& item, int16_t iItem) {
    return item.*FieldsOf(iItem).list;
}

int ShownChannel(const CameraSettingView& view) {
    try {
        const int c = db::TextToInt16(view.lbCamNo) - 1;
        return c >= 0 && c < Module_DB_Access::kMaxChannel ? c : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

Combo* StreamList(CameraSettingView& view, int16_t iItem) {
    switch (iItem) {
        case 0:
            return &view.cmbFormat;
        case 1:
            return &view.cmbResolution;
        case 2:
        case 3:
        case 4:
        case 5:
            // Items 2 to 5 are the detail pairs 0 to 3.
            return &view.cmbCameraDetail[static_cast<std::size_t>(iItem - 2)];
        default:
            return nullptr;
    }
}

int StreamIndex(StreamContext& w) {
    if (w.bCamDetected) {
        try {
            // Video id "2" gives index 1; "0" or a negative number is raised to 0, so the result
            // is never a negative index.
            return std::max(0, db::TextToInt16(w.view.Cmb_VideoID.Text()) - 1);
        } catch (const std::exception&) {
            return 0;
        }
    }
    const int16_t stored = w.zelm.iSub_CH_VideoID[static_cast<std::size_t>(ShownChannel(w.view))];
    // Video ids count from 1; a stored 0 (or less) is the first stream.
    w.view.Cmb_VideoID.Single(std::to_string(stored < 1 ? 1 : stored));
    return 0;
}

std::string GetFirstListItem(const std::string& sText) {
    // Without "||" find returns npos, and substr then yields the whole text.
    return sText.substr(0, sText.find("||"));
}

void PlaceDetailRow(StreamContext& w, int n) {
    Combo& list = w.view.cmbCameraDetail[static_cast<std::size_t>(n)];
    Label& label = w.view.lbCamDetail[static_cast<std::size_t>(n)];
    list.topTwips = DetailRowTop(w.vDetailRow);
    label.topTwips = DetailLabelTop(w.vDetailRow);
    list.visible = true;
    label.visible = true;
    // Rows fill up without gaps: with vDetailRow at 0 the first list placed gets top 360 and the
    // next one 740.
    ++w.vDetailRow;
}

void HideDetailRows(CameraSettingView& view, std::initializer_list<std::size_t> pairs) {
    for (std::size_t n : pairs) {
        view.cmbCameraDetail[n].visible = false;
        view.lbCamDetail[n].visible = false;
    }
}

std::string SelectedStreamValue(const Combo& list, int16_t iItem) {
    using namespace Module_PublicFunction;
    std::string text = list.Text();
    // Tested from item 2 on; a format or resolution that reads "N/A" comes back as that text.
    if (iItem >= 2 && text == kNotAvailable) return "-1";
    switch (iItem) {
        case 2:
            return GetFPSMapping(text, kTextToCode);
        case 3:
            return GetsRateControl(text, kTextToCode);
        case 5:
            return GetsBitrate(text, kTextToCode);
        default:
            return text;
    }
}

void StoredValueOnly(Combo& list, int16_t iItem, CamSettingItem& item) {
    std::string& stored = StoredStreamValue(item, iItem);
    list.Clear();
    list.items.push_back(StreamValueName(iItem, stored));
    list.selected = 0;
    // The value goes through the shown text and back, so a code without a name, shown as an empty
    // entry, is replaced by "-1".
    stored = SelectedStreamValue(list, iItem);
}

}  // namespace CameraSetting
