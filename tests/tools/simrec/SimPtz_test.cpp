// The simulated recorder's stored preset tour: written by the XML command
// and by the plain parameters, reported back by both reads, and refused on
// request with nothing kept.
#include "tools/simrec/SimPtz.h"

#include <gtest/gtest.h>

#include "tools/simrec/SimRecorder.h"

namespace {

// Writes a preset tour to channel 2 by XML command and by plain parameters, then reads it back
// through the same family, from the channel's fields and from the TourWrites log. TourCmd fills
// the Command directly, without ParseCommand, so a caller gives the id beside the text that also
// holds it. The log grows over the whole test, so a write added before the refusals changes the
// expected count of four.
simrec::Command TourCmd(int id, std::string text) {
    simrec::Command c;
    c.id = id;
    c.text = std::move(text);
    return c;
}

// The order 2, 1, 5 is deliberately unsorted: a tour has to come back in the order written, not by
// preset ID. The write says DwellTime where the read says Dwell.
const std::string kTourSet =
    "<CMD ID=\"32859\"><UserData>Caddow Feltmark</UserData><Param><CHList><CH ID=\"2\"><SeqList><Seq "
    "ID=\"1\"><PresetList><Preset ID=\"2\" DwellTime=\"10\"/><Preset ID=\"1\" DwellTime=\"10\"/><Preset "
    "ID=\"5\" "
    "DwellTime=\"10\"/></PresetList></Seq></SeqList></CH></CHList></Param></CMD>";
const std::string kTourGet = "<CMD ID=\"32858\" ><Param><CHList><CH>2</CH></CHList></Param></CMD>";

TEST(SimPtzTour, WrittenToursAreKeptAndReportedByBothFamilies) {
    simrec::SimPtz ptz;
    ptz.SetChannel(2, {});
    const auto set = ptz.Xml(TourCmd(32859, kTourSet));
    // The answer is dereferenced next, so the test has to end here if there is none.
    ASSERT_TRUE(set);
    EXPECT_EQ(set->ret, 0);
    EXPECT_EQ(
        ptz.Xml(TourCmd(32858, kTourGet))->elements,
        "<CHList><CH ID=\"2\"><SeqList><Seq ID=\"1\"><PresetList><Preset ID=\"2\" Dwell=\"10\"/><Preset "
        "ID=\"1\" Dwell=\"10\"/><Preset ID=\"5\" Dwell=\"10\"/></PresetList></Seq></SeqList></CH></CHList>");

    // The escaped comma is decoded before the list is kept: the read and the log both show 4,3.
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c2.ptz.presetseqlist=4%2C3"), "OK\n");
    // The dwell is kept as the number written, here 4, and read back unchanged.
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c2.ptz.presetseqdwell=4"), "OK\n");
    EXPECT_EQ(ptz.Plain("/param.cgi?action=get&group=camera_c2.ptz.presetseqlist"),
              "camera_c2.ptz.presetseqlist=4,3\n");
    EXPECT_EQ(ptz.Plain("/param.cgi?action=get&group=camera_c2.ptz.presetseqdwell"),
              "camera_c2.ptz.presetseqdwell=4\n");
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c2.ptz.presetseqlist="), "OK\n");
    EXPECT_TRUE(ptz.Channel(2).sequence.empty()) << "an empty tour is a tour";
    // An accepted write adds one entry that begins with the channel. The XML write carries list
    // and dwell together, as 2,1,5;10, while the plain family needs a write for either.
    EXPECT_EQ(ptz.TourWrites(), (std::vector<std::string>{"2 32859 2,1,5;10", "2 presetseqlist=4,3",
                                                          "2 presetseqdwell=4", "2 presetseqlist="}));

    // A refusal shows as ret -1 in the XML family and as ERROR in the plain one. The values tried
    // differ from those stored (an empty list, dwell 4), so a write that slipped through would
    // show below.
    ptz.SetRefuseTourWrites(true);
    EXPECT_EQ(ptz.Xml(TourCmd(32859, kTourSet))->ret, -1);
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c2.ptz.presetseqlist=1"), "ERROR");
    EXPECT_EQ(ptz.Plain("/param.cgi?action=set&camera_c2.ptz.presetseqdwell=8"), "ERROR");
    EXPECT_TRUE(ptz.Channel(2).sequence.empty());
    EXPECT_EQ(ptz.Channel(2).sequenceDwell, 4);
    EXPECT_EQ(ptz.TourWrites().size(), 4u) << "a refused write is not kept";
}

}  // namespace
