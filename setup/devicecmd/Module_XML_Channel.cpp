// Channel configuration commands, camera detection and search.
#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/runtime/Module_PublicFunction_Escape.h"
#include "setup/devicecmd/Module_XML.h"

namespace Module_XML {

namespace {

using std::to_string;

// Content goes in unchanged, which allows nested elements to be passed. Free text has to come
// through Text instead, or a less-than sign in it would break the command; numbers need no
// escaping.
std::string El(const char* name, const std::string& content) {
    return std::string("<") + name + ">" + content + "</" + name + ">";
}

// Takes the value by copy because XMLFilter wants a string it may modify.
std::string Text(const char* name, std::string value) {
    return El(name, XMLFilter(1, value));
}

}  // namespace

// Mode 0 is handed to the overload with the arguments the other way round. Other modes read text
// without changing it and build the result in one pass, so the ampersand of a reference just
// written is not escaped again: a&b becomes a&amp;b, not a&amp;amp;b.
std::string XMLFilter(int16_t mode, std::string& text) {
    if (mode == 0) return XMLFilter(text, 0);
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string Get_Channel_ADD_XML(const ChannelConfigItem& i) {
    std::string video = Text("FMT", i.sFMT) + Text("Size", i.sSize) + El("FPS", to_string(i.iFPS)) +
                        El("Quality", to_string(i.iQuality)) + El("RateControl", to_string(i.iRateControl)) +
                        El("Bitrate", to_string(i.iBitrate)) + El("GOP", to_string(i.iGOP)) +
                        Text("LensMode", i.sLensMode) + Text("LeftDisplayMode", i.sLeftDisplayMode) +
                        Text("RightDisplayMode", i.sRightDisplayMode);
    // The name is escaped twice, by Escape and then by Text. Load_ChannelDetailInfo_XML takes the
    // layers off in reverse, with Unescape last, so both sides must change together. The result
    // contains the camera password in readable form.
    std::string param = El("CH", to_string(i.iCH)) + Text("Name", Module_PublicFunction::Escape(i.sName)) +
                        Text("IP", i.sIP) + El("HTTPPort", to_string(i.lHTTPPort)) +
                        Text("UserName", i.sUserName) + Text("Password", i.sPassword) +
                        El("VideoNumber", to_string(i.iVideoNumber)) +
                        El("BrandCode", to_string(i.iBrandCode)) + Text("Model", i.sModel) +
                        Text("MACAddress", i.sMACAddress) + El("RtspPort", to_string(i.lRtspPort)) +
                        El("StartConfig", to_string(i.lStartConfig)) + El("Video", video) +
                        El("Audio", Text("FMT", i.sAudioFMT));
    return "<CMD ID=\"24581\">" + El("UserData", kAppUserData) + El("Param", param) + "</CMD>";
}

// Uses the same command number as Get_Channel_ADD_XML, but Param holds the channel number alone.
std::string Get_Channel_Remove_XML(int16_t n) {
    return "<CMD ID=\"24581\"><UserData>CONFIG_AP</UserData><Param>" + El("CH", to_string(n)) +
           "</Param></CMD>";
}

// With n = 3, mode -1 asks for channel 3 only, while another mode lists channels 1, 2 and 3. In
// the list form an n of 0 gives an empty CHList.
std::string Get_Init_ChannelDetail_XML(int16_t mode, int16_t n) {
    std::string list;
    if (mode == -1)
        list = El("CH", to_string(n));
    else
        for (int ch = 1; ch <= n; ++ch) list += El("CH", to_string(ch));
    return "<CMD ID=\"24582\">" + El("UserData", kAppUserData) + "<Param>" + El("CHList", list) +
           "</Param></CMD>";
}

std::string DetecRemoteChannelXML(const std::string& ip, int32_t httpPort, const std::string& user,
                                  const std::string& password, int16_t videoNumber) {
    return "<CMD ID=\"8193\"><Param>" + Text("IP", ip) + El("HTTPPort", to_string(httpPort)) +
           Text("UserName", user) + Text("Password", password) + El("VideoNumber", to_string(videoNumber)) +
           "</Param></CMD>";
}

int32_t Load_GetRetCode_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return -1;
    pugi::xml_node response = doc.Response();
    // A reply without a readable result code counts as -1, and so as a failure.
    int32_t r = XmlReply::ResultCode(response).value_or(-1);
    if (r == 0) return 0;
    pugi::xml_node first = response.first_child();
    if (!first) return r;
    // The first child's number is preferred as the more specific one: result code 5 with a child
    // text of "12" returns 12, and with a text that is no number returns 5.
    return XmlReply::Int32Of(XmlReply::Text(first)).value_or(r);
}

int32_t Load_SearchCAMList_XML(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    if (!XmlReply::Accepted(response)) return -1;
    // Reached only for an accepted reply, so a refused or unreadable one keeps the previous list.
    // An accepted reply without cameras leaves one blank entry, and the list is never empty after
    // this line.
    g_SearchCamList.assign(1, SearchCamItem{});
    std::size_t count = std::min(XmlReply::ElementCount(response), kMaxSearchCameras);
    if (count == 0) return 1;
    g_SearchCamList.assign(count, SearchCamItem{});
    std::size_t i = 0;
    for (pugi::xml_node device : response.children()) {
        if (device.type() != pugi::node_element) continue;
        if (i >= count) break;
        // The entry is taken before the name is checked. An element that is not a Device therefore
        // uses up its place and stays blank, which keeps the entries in step with the element
        // count used for the size.
        SearchCamItem& item = g_SearchCamList[i++];
        if (std::string_view(device.name()) != "Device") continue;
        for (pugi::xml_node c : device.children()) {
            std::string_view name = c.name();
            std::string v = XmlReply::Text(c);
            if (name == "IP")
                item.sIP = v;
            else if (name == "NetMask")
                item.sNetMask = v;
            else if (name == "HTTPPort")
                XmlReply::ToInt32(v, item.lHTTPPort);
            else if (name == "Manufacturer")
                item.sManufacturer = v;
            else if (name == "Model")
                item.sModel = v;
            else if (name == "DeviceType")
                XmlReply::ToInt16(v, item.iDeviceType);
            else if (name == "DeviceName")
                item.sDeviceName = v;
            else if (name == "MACAddress")
                item.sMACAddress = v;
        }
    }
    return 1;
}

}  // namespace Module_XML
