// Framing helpers shared by every recorder command and reply.
#include <utility>

#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "core/XmlComposer.h"

namespace Module_XML {

std::string TransmitBody(std::string_view xmlCommand) {
    std::string body = kTransmitPrefix;
    body += xmlCommand;
    return body;
}

std::string EscapeXml(std::string_view text) {
    return XmlEscape(text, XmlEscapeSet::NoApostrophe);
}

int32_t CheckCMDReturn(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return -1;
    pugi::xml_node response = doc.Response();
    if (!response) return -1;
    std::optional<int32_t> code;
    for (pugi::xml_attribute a : response.attributes()) {
        if (std::string_view(a.name()) != "RET") continue;
        code = XmlReply::Int32Of(a.value());
        if (!code) return -1;
    }
    return code.value_or(-1);
}

int16_t CheckSendRequestRet(const std::string& reply) {
    int32_t code = CheckCMDReturn(reply);
    if (code == 0) return 1;
    if (code < INT16_MIN || code > INT16_MAX) return 0;
    return static_cast<int16_t>(code);
}

std::string TranslateToXMLFormat(const std::string& list, const std::string& deviceType) {
    const bool bare = deviceType == kVornDeviceType;
    std::string out = bare ? "" : "<CHList>";
    for (const std::string& part : XmlReply::SplitCommas(list))
        if (!part.empty()) out += "<CH>" + part + "</CH>";
    if (!bare) out += "</CHList>";
    return out;
}

namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0, at;
    while ((at = text.find(from, start)) != std::string::npos) {
        out.append(text, start, at - start);
        out += to;
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

}  // namespace

std::string XMLFilter(std::string& text, int16_t /*flag*/) {
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "&amp;", "&");
    ReplaceAll(text, "&quot;", "\"");
    return text;
}

std::string GetUserData(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return {};
    std::string tag;
    for (pugi::xml_node c : doc.Response().children("UserData")) {
        std::string text = XmlReply::Text(c);
        tag = text.substr(0, text.find(','));
    }
    return tag;
}

}  // namespace Module_XML
