#include "discovery/DescriptionParse.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rt/Codec.h"
#include "tests/support/DeepXml.h"

namespace veskor {
namespace {

// A description with the given device elements and raw text after them.
std::string Description(std::initializer_list<std::pair<const char*, std::string>> elements,
                        const std::string& services = {}) {
    std::string xml =
        "<?xml version=\"1.0\"?>\r\n<root xmlns=\"urn:schemas-upnp-org:device-1-0\">\r\n<device>\r\n";
    for (const auto& [name, value] : elements)
        xml += std::string("<") + name + ">" + value + "</" + name + ">\r\n";
    xml += services + "</device>\r\n</root>\r\n";
    return xml;
}

std::string OwnServices(const std::string& group, const std::string& ports) {
    return "<serviceList><service><serviceType>" + rt::Base64Encode(ports) + "</serviceType><serviceId>  " +
           group + "</serviceId>\r\n</service></serviceList>";
}

struct Parsed {
    SearchDeviceRecord record{};
    PortPairs pairs{};
};

Parsed Parse(const std::string& text) {
    Parsed p;
    EXPECT_EQ(DescriptionParse(text.data(), text.size(), &p.record, &p.pairs), 0);
    return p;
}

TEST(DescriptionParse, Cases) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const Parsed&)> check;
    };
    const Case cases[] = {
        {"own recorder of group 2 with its ports",
         Description({{"manufacturer", "Vorn"},
                      {"friendlyName", "NVR lobby"},
                      {"modelName", "VN-16"},
                      {"serialNumber", "00-11-22-33-44-55"},
                      {"presentationURL", "http://192.0.2.50:8080/"}},
                     OwnServices("2", "1:80,2:554,")),
         [](const Parsed& p) {
             EXPECT_EQ(p.record.deviceType, 16);
             EXPECT_EQ(p.pairs.types[0], 1);
             EXPECT_EQ(p.pairs.ports[0], 80);
             EXPECT_EQ(p.pairs.types[1], 2);
             EXPECT_EQ(p.pairs.ports[1], 554);
             EXPECT_EQ(p.pairs.types[2], 0);
             EXPECT_STREQ(p.record.deviceName, "NVR lobby");
             EXPECT_EQ(p.record.hardwareAddress[5], 0x55);
             EXPECT_STREQ(p.record.address, "192.0.2.50");
             EXPECT_EQ(p.record.httpPort, 8080);
             EXPECT_STREQ(p.record.manufacturer, "Vorn");
             EXPECT_STREQ(p.record.model, "VN-16");
         }},
        {"own recorder without a group",
         Description({{"manufacturer", "Vorn"}}, "<serviceId>  </serviceId>\r\n"),
         [](const Parsed& p) { EXPECT_EQ(p.record.deviceType, 4); }},
        {"camera by its friendly name",
         Description({{"manufacturer", "Acme"}, {"friendlyName", "Door Camera"}}),
         [](const Parsed& p) { EXPECT_EQ(p.record.deviceType, 1); }},
        {"encoder", Description({{"modelDescription", "Video server"}}),
         [](const Parsed& p) { EXPECT_EQ(p.record.deviceType, 1); }},
        {"router", Description({{"manufacturer", "Acme"}, {"friendlyName", "Router"}}),
         [](const Parsed& p) { EXPECT_EQ(p.record.deviceType, 0); }},
        {"NetworkCamera cut",
         Description({{"friendlyName", "ABCDE123456789012345"}, {"UDN", "uuid:upnp_NetworkCamera-1234"}}),
         [](const Parsed& p) {
             EXPECT_EQ(p.record.brandCode, 33);
             EXPECT_STREQ(p.record.model, "ABCDE");
             EXPECT_EQ(p.record.deviceType, 1);
         }},
        {"presentationURL without port", Description({{"presentationURL", "http://192.0.2.51/"}}),
         [](const Parsed& p) {
             EXPECT_STREQ(p.record.address, "192.0.2.51");
             EXPECT_EQ(p.record.httpPort, 0);
         }},
        {"presentationURL host that does not fit",
         Description({{"presentationURL", "http://192.0.2.51/index.html"}}),
         [](const Parsed& p) { EXPECT_STREQ(p.record.address, ""); }},
        {"model from number, else name", Description({{"modelNumber", "N1"}, {"modelName", "M1"}}),
         [](const Parsed& p) { EXPECT_STREQ(p.record.model, "N1"); }},
        {"model name for some makers",
         Description({{"manufacturer", "HIKVISION"}, {"modelNumber", "N1"}, {"modelName", "DS-2CD"}}),
         [](const Parsed& p) {
             EXPECT_STREQ(p.record.model, "DS-2CD");
             EXPECT_EQ(p.record.deviceType, 1);
         }},
        {"Asoni split", Description({{"manufacturer", "Asoni"}, {"modelName", "Maker_CAM-1"}}),
         [](const Parsed& p) {
             EXPECT_STREQ(p.record.manufacturer, "Maker");
             EXPECT_STREQ(p.record.model, "CAM-1");
         }},
        {"Brickcom hardware address from the UDN",
         Description({{"manufacturer", "Brickcom"}, {"UDN", "uuid:0011223344AB"}}),
         [](const Parsed& p) { EXPECT_EQ(p.record.hardwareAddress[5], 0xAB); }},
        {"HOEM address and model",
         Description({{"manufacturer", "HOEM"},
                      {"friendlyName", "F1"},
                      {"modelDescription", "MAC 00:11:22:33:44:66"}}),
         [](const Parsed& p) {
             EXPECT_EQ(p.record.hardwareAddress[5], 0x66);
             EXPECT_STREQ(p.record.model, "F1");
         }},
        {"long values are cut",
         Description({{"manufacturer", std::string(100, 'm')}, {"modelName", std::string(100, 'x')}}),
         [](const Parsed& p) {
             EXPECT_EQ(std::string(p.record.manufacturer).size(), 63u);
             EXPECT_EQ(std::string(p.record.model).size(), 63u);
         }},
        {"more than 16 port items",
         Description(
             {}, OwnServices("1",
                             "1:1,2:2,3:3,4:4,5:5,6:6,7:7,8:8,9:9,1:10,2:11,3:12,4:13,5:14,6:15,7:16,8:17,")),
         [](const Parsed& p) {
             EXPECT_EQ(p.record.deviceType, 8);
             EXPECT_EQ(p.pairs.ports[15], 16);
         }},
        {"not XML", "garbage <serviceId>  3", [](const Parsed& p) { EXPECT_EQ(p.record.deviceType, 32); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(Parse(c.text));
    }
}

TEST(DescriptionParse, EveryPrefixIsRead) {
    std::string text = Description({{"manufacturer", "Vorn"}, {"presentationURL", "http://192.0.2.50:8080/"}},
                                   OwnServices("2", "1:80,2:554,"));
    for (std::size_t n = 0; n <= text.size(); ++n) {
        SearchDeviceRecord r{};
        PortPairs pairs{};
        EXPECT_EQ(DescriptionParse(text.data(), n, &r, &pairs), 0);
        EXPECT_EQ(r.address[sizeof r.address - 1], '\0');
    }
}

// The session component's reading knows a camera maker more and takes four
// makers' models from the model name; the station's reads them as before.
TEST(DescriptionParse, TheSessionsAdditions) {
    struct Case {
        const char* manufacturer;
        int32_t stationType, sessionType;
        const char* stationModel;
        const char* sessionModel;
    };
    const Case cases[] = {
        {"Qisda Corp", 0, 1, "QN-1", "Qisda NetCam"},
        {"Truen Co", 0, 0, "QN-1", "Qisda NetCam"},
        {"Camtron", 0, 0, "QN-1", "Qisda NetCam"},
        {"ANNJ", 0, 0, "QN-1", "Qisda NetCam"},
        {"Acme", 0, 0, "QN-1", "QN-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manufacturer);
        const std::string text = Description(
            {{"manufacturer", c.manufacturer}, {"modelName", "Qisda NetCam"}, {"modelNumber", "QN-1"}});
        for (bool session : {false, true}) {
            Parsed p;
            EXPECT_EQ(DescriptionParse(text.data(), text.size(), &p.record, &p.pairs, session), 0);
            EXPECT_STREQ(p.record.model, session ? c.sessionModel : c.stationModel);
        }
        // Without a name that says camera, only the maker can.
        const std::string plain = Description({{"manufacturer", c.manufacturer}, {"modelNumber", "QN-1"}});
        for (bool session : {false, true}) {
            Parsed p;
            DescriptionParse(plain.data(), plain.size(), &p.record, &p.pairs, session);
            EXPECT_EQ(p.record.deviceType, session ? c.sessionType : c.stationType) << session;
        }
    }
}

// A description nested far deeper than any device writes is read as no
// document: none of its fields is taken.
TEST(DescriptionParse, ADeeplyNestedDescriptionGivesNoFields) {
    const std::string deep = Description(
        {{"manufacturer", "Vorn"}, {"friendlyName", testsupport::DeepXml(testsupport::kHostileDepth)}});
    Parsed p = Parse(deep);
    EXPECT_STREQ(p.record.manufacturer, "");
    p = Parse(Description({{"manufacturer", "Vorn"}, {"friendlyName", testsupport::DeepXml(4)}}));
    EXPECT_STREQ(p.record.manufacturer, "Vorn");
}

}  // namespace
}  // namespace veskor
