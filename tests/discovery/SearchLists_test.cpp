#include "discovery/SearchLists.h"

#include <gtest/gtest.h>

#include <string>

namespace veskor {
namespace {

SearchDeviceRecord Device(std::string_view address, std::string_view maker, std::string_view model,
                          int32_t brand = 0, int32_t type = kDeviceCamera) {
    SearchDeviceRecord r{};
    SetField(r.address, address);
    SetField(r.manufacturer, maker);
    SetField(r.model, model);
    r.brandCode = brand;
    r.deviceType = type;
    return r;
}

UpnpRecord Upnp(SearchDeviceRecord r, std::initializer_list<std::pair<uint16_t, uint16_t>> ports = {}) {
    UpnpRecord u{};
    u.record = r;
    std::size_t k = 0;
    for (auto [type, port] : ports) {
        u.pairs.types[k] = type;
        u.pairs.ports[k++] = port;
    }
    return u;
}

const uint16_t kAsCreated[kPortTypeSlots] = {};

TEST(SearchLists, ProbeRepliesMergeByAddress) {
    SearchLists lists;
    AddProbeResult(lists, Device("192.0.2.1", "Pixord", "P1"));
    AddProbeResult(lists, Device("192.0.2.1", "Acme", "A1", 7));
    AddProbeResult(lists, Device("192.0.2.1", "Other", "O1", 9));
    AddProbeResult(lists, Device("192.0.2.2", "Acme", "A2"));
    ASSERT_EQ(lists.probeCount, 2);
    EXPECT_STREQ(lists.ProbeResults[0].manufacturer, "Acme");  // "Pixord" gives way once
    EXPECT_STREQ(lists.ProbeResults[0].model, "P1");           // nothing else changes
    EXPECT_EQ(lists.ProbeResults[0].brandCode, 7);             // the first brand code found stays

    for (int i = 0; i < 300; ++i) {
        AddProbeResult(lists,
                       Device("10.0." + std::to_string(i / 200) + "." + std::to_string(i % 200), "X", ""));
    }
    EXPECT_EQ(lists.probeCount, kMaxResults);  // the rest is dropped
}

TEST(SearchLists, MergeTakesTheDescriptionsNamesForOemMakers) {
    struct Case {
        const char* maker;
        const char* model;
        const char* upnpMaker;
        const char* upnpModel;
        const char* wantMaker;
        const char* wantModel;
    };
    const Case cases[] = {
        {"Hunt_OEM", "42", "Acme", "X1", "Acme", "X1"},
        {"AXIS", "", "Acme", "X1", "Acme", "X1"},
        {"AVTECH", "M", "Acme", "X1", "AVTECH", "X1"},
        {"Etrovision", "", "Acme", "X1", "Etrovision", "X1"},  // the model it took keeps the maker
        {"Etrovision", "", "Acme", "", "Acme", ""},
        {"Edimax", "", "Acme", "X1", "Acme", "X1"},
        {"Edimax", "E1", "Acme", "X1", "Acme", "E1"},
        {"Pixord", "PX", "Acme", "X1", "Acme", "PX"},
        {"Pixord", "PX", "", "", "Pixord", "PX"},
        {"Canon", "VB", "Acme", "X1", "Canon", "VB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.maker) + "/" + c.upnpMaker);
        SearchLists lists;
        AddProbeResult(lists, Device("192.0.2.1", c.maker, c.model));
        AddUpnpResult(lists, Upnp(Device("192.0.2.1", c.upnpMaker, c.upnpModel, 5)));
        AddUpnpResult(lists, Upnp(Device("192.0.2.1", "", "", 6)));  // a second description
        EXPECT_EQ(FinaliseSearch(lists, 1, kAsCreated), 1);          // both descriptions merged away
        EXPECT_STREQ(lists.ProbeResults[0].manufacturer, c.wantMaker);
        EXPECT_STREQ(lists.ProbeResults[0].model, c.wantModel);
        EXPECT_EQ(lists.ProbeResults[0].brandCode, 5);
    }
}

TEST(SearchLists, DeviceTypeFilterPortExpansionAndPortTypes) {
    auto camera = Upnp(Device("192.0.2.1", "Acme", "C", 0, kDeviceCamera));
    auto recorder =
        Upnp(Device("192.0.2.2", "Own", "R", 1, kDeviceOwnRecorderGroup0 << 2), {{1, 80}, {2, 554}});
    uint16_t onlyType1[kPortTypeSlots];
    ClearPortTypes(onlyType1);
    AddPortType(onlyType1, 1);
    AddPortType(onlyType1, 1);
    EXPECT_EQ(onlyType1[1], kFreePortType);  // listed once

    struct Case {
        const char* name;
        uint32_t mask;
        const uint16_t* types;
        std::vector<std::pair<std::string, uint16_t>> want;  // address, port type
    };
    const Case cases[] = {
        {"as created, cameras", 1, kAsCreated, {{"192.0.2.1", 0}}},
        {"as created, group 2", 16, kAsCreated, {{"192.0.2.2", 0}}},
        {"type 1 only, group 2", 16, onlyType1, {{"192.0.2.2", 1}}},
        {"type 1 only, cameras", 1, onlyType1, {}},
        {"everything", kMaskEverything, kAsCreated, {{"192.0.2.1", 0}, {"192.0.2.2", 0}}},
        {"no bit", 64, kAsCreated, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchLists lists;
        AddUpnpResult(lists, camera);
        AddUpnpResult(lists, recorder);
        uint16_t types[kPortTypeSlots];
        std::copy_n(c.types, kPortTypeSlots, types);
        uint16_t total = FinaliseSearch(lists, c.mask, types);
        ASSERT_EQ(total, c.want.size());
        std::vector<std::pair<std::string, uint16_t>> got;
        for (int i = 0; i < total; ++i) {
            SearchDeviceRecord r;
            ASSERT_EQ(ReadResult(lists, total, i, r), 0);
            got.emplace_back(r.address, r.portType);
            if (r.portType == 1) {
                EXPECT_EQ(r.httpPort, 80);
            }
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.want);
    }
}

TEST(SearchLists, ReadingResults) {
    SearchLists lists;
    AddProbeResult(lists, Device("192.0.2.9", "Probe  ", "P"));
    AddUpnpResult(lists, Upnp(Device("192.0.2.8", "Upnp", "U")));
    uint16_t total = FinaliseSearch(lists, 1, kAsCreated);
    ASSERT_EQ(total, 2);
    SearchDeviceRecord r{};
    ASSERT_EQ(ReadResult(lists, total, 0, r), 0);
    EXPECT_STREQ(r.address, "192.0.2.8");  // UPnP records come first
    ASSERT_EQ(ReadResult(lists, total, 1, r), 0);
    EXPECT_STREQ(r.manufacturer, "Probe");  // trailing blanks stripped from the copy
    EXPECT_EQ(r.fetched, 1);
    EXPECT_STREQ(lists.ProbeResults[0].manufacturer, "Probe  ");
    EXPECT_EQ(ReadResult(lists, total, 2, r), 1);
    EXPECT_EQ(ReadResult(lists, total, -1, r), 1);
}

TEST(SearchLists, ExpansionStopsAtTheListsBound) {
    SearchLists lists;
    std::initializer_list<std::pair<uint16_t, uint16_t>> ports = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};
    for (int i = 0; i < 100; ++i) {
        AddUpnpResult(lists, Upnp(Device("10.0.0." + std::to_string(i), "Own", "", 1, 4), ports));
    }
    uint16_t any[kPortTypeSlots] = {0, 1, 2, 3, 4, 5};
    for (std::size_t k = 6; k < kPortTypeSlots; ++k) any[k] = kFreePortType;
    EXPECT_EQ(FinaliseSearch(lists, kMaskEverything, any), kMaxResults);
}

}  // namespace
}  // namespace veskor
