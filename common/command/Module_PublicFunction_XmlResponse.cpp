#include "common/command/Module_PublicFunction_XmlResponse.h"

#include <exception>

#include "common/command/Module_XML.h"
#include "common/command/XmlReply.h"
#include "common/runtime/Module_Log.h"

namespace Module_PublicFunction {

int32_t Load_XML_RESPONSE(const std::string& reply) {
    XmlReply::Document doc;
    if (!doc.Load(reply)) return 0;
    pugi::xml_node response = doc.Response();
    const char* problem = nullptr;
    std::optional<int32_t> id;
    if (!response)
        problem = "the reply has no RESPONSE element";
    else if (!XmlReply::NthAttribute(response, 1))
        problem = "the reply element has fewer than two attributes";
    else if (!(id = XmlReply::Int32Of(XmlReply::NthAttribute(response, 1).value())))
        problem = "the command id is not a number";
    if (problem) {
        Module_Log::LogError("Module_PublicFunction - Load_XML_RESPONSE", problem);
        return -1;
    }
    return *id;
}

void VornControlCOM_OnResponse(int32_t /*lServiceID*/, const std::string& reply) {
    try {
        switch (Load_XML_RESPONSE(reply)) {
            case 16385:
                Module_XML::Parser_GetOpenEventQueryID_XML(reply);
                break;
            case 16387:
            case 16388:
                Module_XML::Parser_GetSearchEvent_XML(reply);
                break;
            case 16394:
                Module_XML::Parser_GETSearch_Without_ID(reply);
                break;
            case 16395:
                Module_XML::Parser_GetCUSTOMEVENTTIME_XML(reply);
                break;
            case 28675:
                Module_XML::Parser_GetChannelDataOfMediaDatabase_XML(reply);
                break;
            case 28680:
                Module_XML::GetServiceStatus(reply);
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        Module_Log::LogError("Module_PublicFunction - VornControlCOM_OnResponse", e.what());
    }
}

}  // namespace Module_PublicFunction
