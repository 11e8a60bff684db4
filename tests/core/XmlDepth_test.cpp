// Outside XML nested deeper than any device sends is refused by every
// reader built on the core's parsers.
#include "core/XmlDepth.h"

#include <gtest/gtest.h>

#include <string>

#include "core/XMLU.h"
#include "core/XmlComposer.h"
#include "tests/support/DeepXml.h"

namespace {

using testsupport::DeepXml;
using testsupport::kHostileDepth;

// A successful parse alone is not enough: there must also be a root element.
bool Loads(const std::string& text) {
    pugi::xml_document doc;
    return static_cast<bool>(XmlLoadOutside(doc, text.data(), text.size())) && doc.document_element();
}

TEST(XmlDepth, TheBoundCountsEveryLevelBelowTheDocument) {
    // DeepXml(n): n elements, the text one level below the last.
    EXPECT_TRUE(Loads(DeepXml(kXmlDepthLimit - 1)));
    // The text adds a level, so this document is one level past the limit.
    EXPECT_FALSE(Loads(DeepXml(kXmlDepthLimit)));
    EXPECT_FALSE(Loads(DeepXml(kHostileDepth)));
    EXPECT_TRUE(Loads("<a/>"));
    EXPECT_TRUE(Loads("<a><b/><c><d>t</d></c><e/></a>"));
    EXPECT_FALSE(Loads("<a><b>"));

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<a><b/><c><d>t</d></c><e/></a>"));
    // Levels here are a, c, d and the text: four. Measured from c, the start node does not count,
    // which leaves d and the text.
    EXPECT_TRUE(XmlDepthWithin(doc, 4));
    EXPECT_FALSE(XmlDepthWithin(doc, 3));
    EXPECT_TRUE(XmlDepthWithin(doc.document_element().child("c"), 2));
    EXPECT_TRUE(XmlDepthWithin(pugi::xml_node(), 0));
}

TEST(XmlDepth, CoreReadersRefuseAHostileReply) {
    const std::string deep = "<CMD ID=\"7\"><Param><Name>" + DeepXml(kHostileDepth) + "</Name></Param></CMD>";
    ASSERT_EQ(XMLU_Init(), 1);
    XmluParser p;
    EXPECT_EQ(XMLU_StartParser(&p, deep.size(), deep.data()), 0);
    EXPECT_EQ(p.top, nullptr);
    // The same envelope with a shallow core parses, so depth alone decides the refusal above.
    const std::string shallow = "<CMD ID=\"7\"><Param><Name>" + DeepXml(8) + "</Name></Param></CMD>";
    EXPECT_EQ(XMLU_StartParser(&p, shallow.size(), shallow.data()), 1);
    XMLU_ReleaseDoc(&p.pool);
    EXPECT_EQ(XMLU_Release(), 0);

    XmlPathItem item;
    const std::string path = "Param.Name";
    XmlPathItemParse(path.c_str(), static_cast<int>(path.size()), &item);
    // XMLParser returns 0 for a refused reply too. The empty output tells the cases apart, as a
    // search that misses the path would print a "Not Found" line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(XMLParser(deep, 1, &item), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(item.value, "");
}

}  // namespace
