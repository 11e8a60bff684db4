// Packing the detection region lists after their callers dropped entries.
#include "setup/detect/DetectRegionLists.h"

#include <gtest/gtest.h>

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"

namespace {

MDROIInfo Grid(int16_t zelm, int16_t ch, const char* roi) {
    MDROIInfo m;
    m.iZelm = zelm;
    m.iCH = ch;
    m.sROI = roi;
    return m;
}

TEST(DetectRegionLists, LiveEntriesKeepTheirOrderAndEveryListPacksOnItsOwn) {
    struct Case {
        std::vector<MDROIInfo> in;
        std::vector<std::string> out;  // sROI of what is left, "" for the empty form
    };
    const Case cases[] = {
        {{Grid(1, 1, "A"), Grid(-1, -1, "B"), Grid(1, 3, "C")}, {"A", "C"}},
        {{Grid(-1, 2, "A"), Grid(2, -1, "B")}, {""}},  // one number -1 is enough
        {{Grid(-1, -1, "")}, {""}},                    // the empty form stays
        {{Grid(1, 1, "A"), Grid(2, 2, "B")}, {"A", "B"}},
    };
    for (const Case& c : cases) {
        g_MDROIEdit = c.in;
        ObjectLossROIInfo loss;
        loss.iZelm = 3;
        loss.iCH = 4;
        g_ObjectLossROIEdit = {loss};
        g_TripwireLineEdit.clear();
        DetectRegionLists::RedimROI();
        std::vector<std::string> left;
        for (const MDROIInfo& m : g_MDROIEdit) {
            EXPECT_EQ(m.bChanged, -1);
            left.push_back(m.iZelm == -1 ? "" : m.sROI);
        }
        EXPECT_EQ(left, c.out);
        ASSERT_EQ(g_ObjectLossROIEdit.size(), 1u);
        EXPECT_EQ(g_ObjectLossROIEdit[0].iZelm, 3);
        // An empty list takes the empty form as well.
        ASSERT_EQ(g_TripwireLineEdit.size(), 1u);
        EXPECT_EQ(g_TripwireLineEdit[0].iCH, -1);
    }
}

}  // namespace
