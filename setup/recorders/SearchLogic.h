// The camera search window's rules, without a screen: it asks the recorder
// being edited in the camera settings window which IP cameras it sees on its
// network, lists them, and hands the one the operator picks back to the
// camera settings window. Form_Search only shows the list and forwards the
// clicks.
//
//   SearchLogic logic({&scope, recorder, picked, changed});
//   logic.Form_Load();              // searches when the list has no rows at all
//   logic.CmdResearch_Click();      // searches again
//   logic.CameraList_DblClick(2);   // picked(camera of row 2); true: the window hides
//
// A search is one read through the window's device requests, made with the
// recorder as recorder() gives it at that moment (the camera settings
// window's recorder boxes as typed, its working copy's device type):
// - "Zelm740": the bare CAMERA_SEARCH command (8194), its reply read into
//   g_SearchCamList; these cameras carry no brand code;
// - any other type: "/system/searchcam.cgi" (ModuleCGI::GetZelmCameraSearchFromReply).
// Only a reply that lists at least one usable camera replaces the list;
// every other outcome leaves it as it was and writes one system-log line
// under "Form_Search - SearchCam": "Search result : Empty" (no reply, the
// operator's Cancel, a port box that holds no port), "Search result : No OK"
// (the reply's first line is not "OK", or the XML reply is no document or
// refused), "Search result : Only OK" (no camera in it).
// A camera without an address, with a port that is not 1..65535 or with a
// brand code that is no number is left out with one log line (it could only
// fill the camera boxes with garbage); an empty port or brand leaves its
// cell empty. At most kMaxRows cameras are listed. The cells are text.
//
// Nothing here waits: the reply's continuation comes from the requests'
// host tick or from their Cancel, and none runs once the logic is gone.
// While a search is out another one is not started.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/DeviceRequestRunner.h"
#include "common/command/ModuleCGI.h"
#include "setup/devicecmd/Module_XML.h"
#include "setup/grid/GridSpec.h"

class SearchLogic {
public:
    static constexpr std::size_t kMaxRows = Module_XML::kMaxSearchCameras;
    static constexpr const char* kSource = "Form_Search - SearchCam";

    // The columns of the list (column 0 holds the row's number, from 1).
    enum Column : std::size_t {
        kColNumber = 0,
        kColIp = 1,
        kColMaker = 2,
        kColModel = 3,
        kColHttpPort = 4,
        kColMac = 5,    // hidden
        kColBrand = 6,  // hidden
        kColumns = 7,
    };

    // The recorder to ask.
    struct Recorder {
        std::string address;
        std::string httpPort;  // as typed; read as a port from 1 to 65535
        std::string user;
        std::string password;
        std::string deviceType;
    };
    using Camera = ModuleCGI::FoundCamera;

    struct Seams {
        DeviceRequests* requests = nullptr;
        std::function<Recorder()> recorder;
        // The operator's pick: its address, HTTP port and brand code go into
        // the camera settings window's camera boxes.
        std::function<void(const Camera&)> picked;
        // The list or the busy state changed.
        std::function<void()> changed;
    };

    // The window around its list, in twips: the list 16 rows high and 90
    // narrower than the window, the button as wide as the window under it.
    struct Layout {
        int32_t windowWidth = 0, windowHeight = 0;
        int32_t listLeft = 0, listTop = 0, listWidth = 0, listHeight = 0;
        int32_t buttonTop = 0, buttonHeight = 0;
    };
    static Layout LayOut(int32_t windowWidth, int32_t rowTwips, int32_t buttonHeight);

    explicit SearchLogic(Seams seams);
    ~SearchLogic();
    SearchLogic(const SearchLogic&) = delete;
    SearchLogic& operator=(const SearchLogic&) = delete;

    // The load step: searches when the list has no rows at all.
    void Form_Load();
    void CmdResearch_Click();
    void SearchCam();
    // A double click on grid row `row` (0 the header, k the k-th camera) →
    // true when it picked a camera (the window then hides).
    bool CameraList_DblClick(int row);

    // The list as the grid shows it; the window gives it its outer size
    // before the first search. revision grows whenever it is built again.
    GridSpec& CameraList() { return list_; }
    const GridSpec& CameraList() const { return list_; }
    int Revision() const { return revision_; }
    const std::vector<Camera>& Cameras() const { return cameras_; }
    bool Busy() const { return pending_ != 0; }

private:
    void TakePlain(const DeviceReply& reply);
    void TakeXml(const DeviceReply& reply);
    // The usable cameras of a reply into the list; false (and the list
    // kept) when there is none.
    bool Fill(const std::vector<Camera>& found);
    void Done();

    Seams seams_;
    GridSpec list_;
    std::vector<Camera> cameras_;
    int revision_ = 0;
    DeviceRequests::Id pending_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
