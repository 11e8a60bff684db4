// The brand profile the camera tests load into the CGI engine. It stays a
// fixture: a brand holds one text per group number, and its PTZ and preset
// groups (6 and 8) speak another device's forms ("/ptz.cgi?s8=..", the
// count and list of "zelm.preset") than brand 1's groups of the same
// numbers, which the recorders' PTZ panel, full-screen PTZ and preset page
// use; the shipped texts serve a camera of the brand with the recorders'
// forms (CameraService_test's shipped case, the client's end to end).
#pragma once

#include <functional>
#include <string>

#include "devicecmd/BrandProfile.h"
#include "devicecmd/CgiEngine.h"
#include "session/camera/CAMCTRL.h"
#include "tests/session/camera/RealCgiEngine.h"

namespace cameratest {

using namespace tamblet;

// The brand of the system's own devices as a camera answers it: each group
// the translator uses, read as "<group>.<name>=<value>" lines or written as
// query parameters, whole answers kept for search, event and status.
inline BrandCgiProfile CameraProfile() {
    BrandCgiProfile p;
    p.brandId = 1;
    p.brandName = "Zelm";
    p.cgiForms = {"/param.cgi?action=get&group=<g>",        "/ptz.cgi?<p>=<v>[&<p>=<v>]",
                  "/system/searchpb.cgi?<p>=<v>[&<p>=<v>]", "/event.cgi?<p>=<v>[&<p>=<v>]",
                  "/status.cgi?<p>=<v>[&<p>=<v>]",          "/playback.cgi?<p>=<v>[&<p>=<v>]"};
    p.groupMaps = {"zelm.system", "zelm.capability", "zelm.network", "zelm.preset", "zelm.playback"};
    p.parseForms = {"[*<g>.<p>=<v>(n)]", "<m>", "<r>"};
    p.matchForms = {"OK"};
    auto group = [&](int number, const char* name, int count,
                     const std::function<void(int, CgiParamDef&)>& fill) {
        CgiGroupDef g;
        g.groupNumber = number;
        g.name = name;
        g.params.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            CgiParamDef& d = g.params[static_cast<std::size_t>(i)];
            d.friendlyName = "p" + std::to_string(i);
            d.paramName = "255";
            fill(i, d);
        }
        p.groups.push_back(g);
        // Values move between the items and the parameters one to one.
        GroupScript s;
        s.groupCode = number;
        for (int i = 0; i < count; ++i) {
            const CgiParamDef& d = g.params[static_cast<std::size_t>(i)];
            if (d.getForm == kNoIndex && d.setForm == kNoIndex) continue;
            const int32_t id = 100 + static_cast<int32_t>(s.actions.size());
            s.actions.push_back({id, COPY, "[" + std::to_string(i) + "]", i});
            (d.getForm != kNoIndex ? s.getList : s.setList).push_back(id);
        }
        p.scripts.push_back(s);
    };
    auto read = [](CgiParamDef& d, int code, const char* name) {
        d.getForm = 0;
        d.groupCode = code;
        d.paramName = name;
        d.getParseForm = 0;
    };
    auto write = [](CgiParamDef& d, int form, const std::string& name, int parse) {
        d.setForm = form;
        d.paramName = name;
        d.setParseForm = parse;
        d.matchForm = 0;
    };
    group(kGroupBrand, "Brand", 2, [&](int i, CgiParamDef& d) {
        if (i == 0) read(d, 0, "brand");
    });
    // The brand search marks item 1 with this brand when item 0 was read.
    p.scripts.back().actions = {{100, FIX, "1", 1}};
    p.scripts.back().conditions = {{200, "[0]!=EMPTY", 100}};
    p.scripts.back().getList = {200};
    group(kGroupSystem, "System", 8, [&](int i, CgiParamDef& d) {
        static const char* names[] = {"brand", "model", "mac", nullptr, "timezone", "name", "dst", "version"};
        if (names[i]) read(d, 0, names[i]);
    });
    group(kGroupCapability, "Zelm_Capability", 8, [&](int i, CgiParamDef& d) {
        static const char* names[] = {"brand", "model", "version", "maxch",
                                      nullptr, nullptr, nullptr,   "brands"};
        if (names[i]) read(d, 1, names[i]);
    });
    group(kGroupStreamingPort, "Zelm_StreamingPort", 1, [&](int, CgiParamDef& d) { read(d, 2, "port"); });
    group(kGroupPreset, "Preset", 12, [&](int i, CgiParamDef& d) {
        if (i == 1) read(d, 3, "count");
        if (i == 2) read(d, 3, "list");
        if (i == 3) write(d, 1, "goto", 1);
        if (i == 10) write(d, 1, "sequence", 1);
        if (i == 11) write(d, 1, "value", 1);
    });
    group(kGroupPtz, "PTZ", 24, [&](int i, CgiParamDef& d) {
        if (i >= 7) write(d, 1, "s" + std::to_string(i), 1);
    });
    group(kGroupSearchByTime, "SearchByTime", 5, [&](int i, CgiParamDef& d) {
        static const char* names[] = {"camera", "starttime", "endtime", "numbofseg", "showmsec"};
        write(d, 2, names[i], 2);
    });
    group(kGroupSearchEvent, "Zelm_SearchEvent", 2,
          [&](int i, CgiParamDef& d) { write(d, 3, i ? "time" : "ch", 2); });
    group(kGroupCameraStatus, "Zelm_CameraStatus", 1, [&](int, CgiParamDef& d) { write(d, 4, "all", 2); });
    group(kGroupPlaybackUser, "PlayBackUserID", 1, [&](int, CgiParamDef& d) { read(d, 4, "uid"); });
    group(kGroupPlaybackCtrl, "PlayBackCtrl", 3, [&](int i, CgiParamDef& d) {
        static const char* names[] = {"uid", "action", "time"};
        write(d, 5, names[i], 2);
    });
    return p;
}

// Camera control on the real CGI engine with the profile above.
inline void InstallEngine() {
    CGI_SetDiagnostics(false);
    CGI_SetProfileLoader([](const std::string&, const std::vector<int>&, std::vector<BrandCgiProfile>& out) {
        out.push_back(CameraProfile());
        return true;
    });
    CAMCTRL_SetCgiEngine(camctrltest::RealCgiEngine(false));
}
inline void RemoveEngine() {
    CAMCTRL_SetCgiEngine({});
    CGI_SetProfileLoader({});
    CGI_SetDiagnostics(false);
}

}  // namespace cameratest
