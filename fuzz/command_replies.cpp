// The main client's recorder command replies: the reply reader (RESPONSE,
// result code, leading recorder, whole-text numbers, comma lists), every
// reply parser of the command layer, the routing of completed entries (plain
// CGI user data and replies, XML replies by their key, the recording-index
// lists of both families) as the completion step hands them over. A real
// configuration database (the template built beside the program) takes what
// the parsers store; recorder 3 is a
// Vorn-family recorder of 16 channels with a session, as in the tests.
//
// Input: a choice byte, then the reply (for the plain routing, the user
// data up to a zero byte first).
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/command/Module_PublicFunction_XmlResponse.h"
#include "common/command/Module_XML.h"
#include "common/command/ReplyRouting.h"
#include "common/command/XmlReply.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/RecSyncArray.h"
#include "common/runtime/VornControl.h"
#include "common/startup/StartupDatabase.h"
#include "fuzz/FuzzFolder.h"
#include "fuzz/FuzzInput.h"

namespace fs = std::filesystem;

namespace {

unsigned g_runs = 0;

struct Targets : Module_Parameter_Main::PlainReplyTargets {
    void Check(int16_t rec, int16_t ch) { FUZZ_CHECK(rec >= 0 && rec <= 15 && ch >= 0 && ch <= 63); }
    void GetRecStartTime(int16_t rec, int16_t ch, const std::string&) override { Check(rec, ch); }
    void GetEvents(int16_t rec, int16_t ch, const std::string&) override { Check(rec, ch); }
    void GetTriggerReturn(int16_t rec, int16_t ch, const std::string&) override { Check(rec, ch); }
    void GetChannelStatusReturn(int16_t rec, int16_t ch, const std::string&) override { Check(rec, ch); }
    void GetNVRStatus(int16_t rec, int16_t ch, const std::string&) override { Check(rec, ch); }
};

// A fresh database and tables: what the parsers stored does not pile up
// over a long run.
void FreshState() {
    Module_DB_Access::ReleaseDBObject();
    std::error_code ec;
    fs::remove_all(Module_DB_Access::DatabaseFolder(), ec);
    fs::remove_all(fs::path(g_AppPath) / "log", ec);
    // As a first start does: the template beside the program becomes the database.
    StartupDatabase::OpenDatabase();
    g_ZelmInfo = {};
    VornControl::ResetMyVornControl();
    ZelmInfo& z = g_ZelmInfo[3];
    z.sZelm_IP = "127.0.0.1";
    z.iZelm_Maxchannel = 16;
    z.sZelm_DeviceType = "CaddowVorn";
    g_MyVornControl.back().iZelmIndex = 3;
    g_ZelmRecSyncArray.assign(4, RecSyncItem{});
    g_VornRecSyncArray.assign(4, RecSyncItem{});
    for (auto* table : {&g_ZelmRecSyncArray, &g_VornRecSyncArray})
        for (RecSyncItem& e : *table) e.lZelmNum = 4;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_AppPath = fuzz::RunFolder("commands").string();
    FreshState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (++g_runs % 65536 == 0) FreshState();
    fuzz::Input in(data, size);
    const uint8_t which = in.Byte();
    switch (which % 6) {
        case 0: {
            // The reply reader on its own.
            const std::string reply(in.Rest());
            XmlReply::Document doc;
            doc.Load(reply);
            const pugi::xml_node response = doc.Response();
            XmlReply::ResultCode(response);
            XmlReply::LeadingRecorder(response, which >> 4);
            XmlReply::ElementCount(response);
            XmlReply::Text(response);
            for (int i = 0; i < 4; ++i) XmlReply::NthAttribute(response, i);
            int16_t small = 0;
            int32_t large = 0;
            XmlReply::ToInt16(reply, small);
            XmlReply::ToInt32(reply, large);
            FUZZ_CHECK(!XmlReply::SplitCommas(reply).empty());
            std::string text = reply;
            Module_XML::XMLFilter(text, 0);
            break;
        }
        case 1: {
            // Every parser of the command layer, as the tests run them.
            const std::string reply(in.Rest());
            ChannelPresetInfo presets;
            Module_XML::CheckCMDReturn(reply);
            Module_XML::CheckSendRequestRet(reply);
            Module_XML::GetUserData(reply);
            Module_PublicFunction::VornControlCOM_OnResponse(0, reply);
            Module_XML::Parser_GETSearch_Without_ID(reply);
            Module_XML::GetChannelStatus(reply);
            FUZZ_CHECK(Module_XML::Parser_GetRecSyncData_XML(reply).size() <= Module_XML::kMaxSegmentRecords);
            Module_XML::Load_PlaybackGroupID_XML(reply);
            Module_XML::Parser_GetChannelDataOfMediaDatabase_PB_XML(reply);
            Module_XML::Load_PresetSeqStatus_XML(0, reply);
            Module_XML::Load_PresetSeqStatus_XML(1, reply);
            Module_XML::Load_Preset_XML(reply, presets);
            Module_XML::Load_PresetSEQ_XML(reply);
            Module_XML::Load_GetFishEyeMode(reply);
            break;
        }
        case 2: {
            const std::string userData(in.Field());
            Targets targets;
            Module_Parameter_Main::GetTransmitReturn(&targets, userData, std::string(in.Rest()));
            break;
        }
        case 3:
            Module_Parameter_Main::RouteXmlReply(std::string(in.Rest()));
            break;
        case 4:
            Module_Parameter_Main::StoreGroupRecIndex(static_cast<int16_t>(which >> 6),
                                                      std::string(in.Rest()));
            break;
        default:
            Module_Parameter_Main::GetXMLProcedure(static_cast<int16_t>(which >> 6), 0,
                                                   std::string(in.Rest()));
            break;
    }
    for (const VornControlItem& s : g_MyVornControl) {
        FUZZ_CHECK(s.EventItems.size() <= kMaxVornEvents);
        FUZZ_CHECK(s.SyncChannelList.size() <= kMaxSyncChannels);
    }
    return 0;
}
