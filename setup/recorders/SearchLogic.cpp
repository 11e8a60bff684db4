#include "setup/recorders/SearchLogic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "common/command/Module_XML.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/CameraSettingKeys.h"
#include "setup/data/SetupRecords.h"
#include "setup/grid/PainterHelpers.h"

namespace {

using Verdict = ModuleCGI::CameraSearchReply::Verdict;

// CAMERA_SEARCH in its bare form: neither user data nor parameters.
constexpr const char* kSearchCameraCommand = "<CMD ID=\"8194\"></CMD>";
constexpr int32_t kSearchNoText = 0;

constexpr const char* kSearchEmpty = "Search result : Empty";
constexpr const char* kSearchNoOk = "Search result : No OK";
constexpr const char* kSearchOnlyOk = "Search result : Only OK";

struct SearchColumnLook {
    int32_t text;  // header text number; kSearchNoText: none
    int32_t twips;
    GridSpec::Align align;
};
constexpr SearchColumnLook kSearchColumns[SearchLogic::kColumns] = {
    {kSearchNoText, 400, GridSpec::Align::Centre},
    {379, 2000, GridSpec::Align::Left},
    {381, 2000, GridSpec::Align::Left},
    {382, 2000, GridSpec::Align::Left},
    {551, 1000, GridSpec::Align::Left},
    {383, 0, GridSpec::Align::Left},
    {381, 0, GridSpec::Align::Left},
};

// The list is as high as this many rows; the window holds one more and a
// margin.
constexpr int32_t kSearchListRows = 16;
constexpr int32_t kSearchMarginTwips = 180;
constexpr int32_t kSearchListInsetTwips = 45;

void SearchLog(const std::string& text) {
    Module_Log::LogError(SearchLogic::kSource, text);
}

// A brand code is a whole number of at most 16 bits.
bool SearchBrandCode(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::stol(text) <= INT16_MAX;
}

}  // namespace

SearchLogic::Layout SearchLogic::LayOut(int32_t windowWidth, int32_t rowTwips, int32_t buttonHeight) {
    Layout l;
    l.windowWidth = windowWidth;
    l.listLeft = kSearchListInsetTwips;
    l.listTop = kSearchListInsetTwips;
    l.listWidth = windowWidth - 2 * kSearchListInsetTwips;
    l.listHeight = kSearchListRows * rowTwips;
    l.buttonHeight = buttonHeight;
    // The height of the whole window, frame and caption counted, is a
    // button, 17 rows and the margin; its caption takes about one button's
    // height, so the button sits a button's height above that bottom.
    const int32_t outer = buttonHeight + (kSearchListRows + 1) * rowTwips + kSearchMarginTwips;
    l.buttonTop = outer - 2 * buttonHeight;
    l.windowHeight = l.buttonTop + buttonHeight;
    return l;
}

SearchLogic::SearchLogic(Seams seams) : seams_(std::move(seams)) {}

SearchLogic::~SearchLogic() {
    *alive_ = false;
}

void SearchLogic::Form_Load() {
    if (cameras_.empty()) SearchCam();
}

void SearchLogic::CmdResearch_Click() {
    SearchCam();
}

void SearchLogic::SearchCam() {
    if (Busy()) return;
    const Recorder r = seams_.recorder ? seams_.recorder() : Recorder{};
    const std::optional<int32_t> port = CameraSetting::PortOfBox(r.httpPort);
    if (!port || seams_.requests == nullptr) {
        // Nothing to ask: as a recorder that does not answer.
        SearchLog(kSearchEmpty);
        return;
    }
    const ModuleCGI::Target to{r.address, *port, r.user, r.password, ModuleCGI::kBrandOwnRecorder};
    const bool xml = r.deviceType == Module_XML::kZelm740DeviceType;
    const DeviceRequest request = xml ? DeviceRequest::Xml(kSearchCameraCommand, DeviceRequest::Access::Read)
                                      : ModuleCGI::GetZelmCameraSearchRequest();
    const std::weak_ptr<bool> alive = alive_;
    pending_ = seams_.requests->Send(to, request, [this, alive, xml](const DeviceReply& reply) {
        const auto live = alive.lock();
        if (!live || !*live) return;
        pending_ = 0;
        if (xml)
            TakeXml(reply);
        else
            TakePlain(reply);
        Done();
    });
    Done();
}

void SearchLogic::TakePlain(const DeviceReply& reply) {
    const ModuleCGI::CameraSearchReply read =
        ModuleCGI::GetZelmCameraSearchFromReply(reply.Ok() ? reply.text : std::string());
    switch (read.verdict) {
        case Verdict::Empty:
            SearchLog(kSearchEmpty);
            return;
        case Verdict::NoOk:
            SearchLog(kSearchNoOk);
            return;
        case Verdict::OnlyOk:
            SearchLog(kSearchOnlyOk);
            return;
        case Verdict::Cameras:
            Fill(read.cameras);
            return;
    }
}

void SearchLogic::TakeXml(const DeviceReply& reply) {
    if (!reply.Ok() || reply.text.empty()) {
        SearchLog(kSearchEmpty);
        return;
    }
    if (Module_XML::Load_SearchCAMList_XML(reply.text) != 1) {
        SearchLog(kSearchNoOk);
        return;
    }
    std::vector<Camera> found;
    found.reserve(g_SearchCamList.size());
    for (const SearchCamItem& item : g_SearchCamList)
        found.push_back({item.sManufacturer, item.sModel, item.sMACAddress, item.sIP,
                         item.lHTTPPort == 0 ? std::string() : std::to_string(item.lHTTPPort),
                         std::string()});
    Fill(found);
}

bool SearchLogic::Fill(const std::vector<Camera>& found) {
    std::vector<Camera> usable;
    bool leftOut = false;
    for (std::size_t k = 0; k < found.size(); ++k) {
        const Camera& c = found[k];
        // Nothing in it: no camera (the XML reader's entry for an empty list).
        if (c == Camera{}) continue;
        const std::optional<int32_t> port = CameraSetting::PortOfBox(c.httpPort);
        const char* why = nullptr;
        if (c.ip.empty())
            why = "no address";
        else if (!c.httpPort.empty() && !port)
            why = "its HTTP port is not 1 to 65535";
        else if (!c.brand.empty() && !SearchBrandCode(c.brand))
            why = "its brand code is no number";
        if (why != nullptr) {
            SearchLog("Search result : camera " + std::to_string(k + 1) + " left out, " + why);
            leftOut = true;
            continue;
        }
        if (usable.size() == kMaxRows) {
            SearchLog("Search result : more than " + std::to_string(kMaxRows) +
                      " cameras, the rest left out");
            break;
        }
        Camera row = c;
        if (port) row.httpPort = std::to_string(*port);
        usable.push_back(std::move(row));
    }
    if (usable.empty()) {
        if (!leftOut) SearchLog(kSearchOnlyOk);
        return false;
    }

    cameras_ = std::move(usable);
    PainterHelpers::ResetGrid(list_);
    for (const SearchColumnLook& look : kSearchColumns)
        list_.columns.push_back(
            {look.text == kSearchNoText ? std::string() : Module_PublicFunction::GetLangText(look.text),
             look.twips, look.align});
    list_.look.lines = PainterHelpers::kLineGrey;
    list_.look.resizableColumns = true;
    list_.look.rowSelection = true;
    list_.look.scrollBars = GridSpec::ScrollBars::Both;
    for (std::size_t k = 0; k < cameras_.size(); ++k) {
        const Camera& c = cameras_[k];
        GridSpec::Row& row = list_.AddRow();
        const std::string cells[kColumns] = {
            std::to_string(k + 1), c.ip, c.maker, c.model, c.httpPort, c.mac, c.brand};
        for (std::size_t col = 0; col < kColumns; ++col) row.cells[col].text = cells[col];
    }
    ++revision_;
    return true;
}

bool SearchLogic::CameraList_DblClick(int row) {
    if (row < 1 || static_cast<std::size_t>(row) > cameras_.size()) return false;
    if (seams_.picked) seams_.picked(cameras_[static_cast<std::size_t>(row) - 1]);
    return true;
}

void SearchLogic::Done() {
    if (seams_.changed) seams_.changed();
}
