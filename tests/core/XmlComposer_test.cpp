/*
 * Exercises the path-based XML helpers from both sides: text such as "a.b=v" is parsed into path
 * items, items or a whole query are composed into a document, and a reply is searched so that the
 * items' values are filled in. Query tests treat an empty string as the refusal; the array form is
 * called directly where its return code or its in/out capacity matters. The user count outlives a
 * single call, and its test expects to start from zero.
 */
#include "core/XmlComposer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

XmlPathItem Item(const std::string& text) {
    XmlPathItem item;
    XmlPathItemParse(text.c_str(), static_cast<int>(text.size()), &item);
    return item;
}

TEST(XmlComposer, ItemParseSplitsPathAndValue) {
    XmlPathItem a = Item("Video.Codec.Type=H.264=x");
    ASSERT_EQ(a.count, 3);
    EXPECT_STREQ(a.names[0], "Video");
    EXPECT_STREQ(a.names[2], "Type");
    EXPECT_STREQ(a.value, "H.264=x");  // only the first "=" separates

    XmlPathItem b = Item("a.b");
    EXPECT_EQ(b.count, 2);
    EXPECT_STREQ(b.value, "");

    XmlPathItem c = Item("a=");
    EXPECT_EQ(c.count, 1);
    EXPECT_STREQ(c.value, "");

    // Nine names exceed the limit: the count is clamped and the leading names are kept, so index 6
    // still holds "7".
    XmlPathItem d = Item("1.2.3.4.5.6.7.8.9=v");
    EXPECT_EQ(d.count, kXmlPathMaxNames);
    EXPECT_STREQ(d.names[6], "7");
}

TEST(XmlComposer, QueryWithoutGroupSharesElementsUnderStreamingChannel) {
    EXPECT_EQ(XmlBodyFromQuery("Video.width=640&Video.height=480"),
              "<StreamingChannel><Video><width>640</width><height>480</height></Video>"
              "</StreamingChannel>");
}

TEST(XmlComposer, GroupPathNestsItemsUnderItsLastElement) {
    EXPECT_EQ(XmlBodyFromQuery("group=Image.Color&brightness=50&contrast"),
              "<Image><Color><brightness>50</brightness><contrast/></Color></Image>");
    // A group path without items yields the chain alone.
    EXPECT_EQ(XmlBodyFromQuery("group=Audio.Input"), "<Audio><Input/></Audio>");
}

TEST(XmlComposer, ValuesAreEscapedAndLongDocumentsRefused) {
    EXPECT_EQ(XmlBodyFromQuery("name=a<b&c"),
              "<StreamingChannel><name>a&lt;b</name><c/>"
              "</StreamingChannel>");
    std::string query;
    for (int i = 0; i < 30; ++i) query += "item" + std::to_string(i) + "=" + std::string(40, 'x') + "&";
    EXPECT_EQ(XmlBodyFromQuery(query), "");  // longer than 1024 characters

    XmlPathItem top = Item("T");
    XmlPathItem items[1] = {Item("a=12345")};
    char out[64];
    // On entry the capacity is the room in the buffer, on success the length written. The finished
    // text has 19 characters, so 10 is refused with -2.
    int capacity = 10;
    EXPECT_EQ(XMLComposer(out, &capacity, 1, items, &top), -2);
    capacity = sizeof out;
    EXPECT_EQ(XMLComposer(out, &capacity, 1, items, nullptr), -1);
    EXPECT_EQ(XMLComposer(out, &capacity, 1, items, &top), 0);
    EXPECT_EQ(std::string(out, capacity), "<T><a>12345</a></T>");
}

TEST(XmlComposer, TextThatIsNoElementNameIsRefused) {
    // One bad name, even after good items, empties the whole result instead of dropping that item.
    for (const char* query : {"ss<x>=1", "a b=1", "group=Top.1st&a=1", "a=1&=x&<b", "ok=1&x\"y=2"})
        EXPECT_EQ(XmlBodyFromQuery(query), "") << query;
    EXPECT_EQ(XmlBodyFromQuery("_a.b-c.d1=1"),
              "<StreamingChannel><_a><b-c><d1>1</d1></b-c></_a></StreamingChannel>");
    EXPECT_EQ(XmlEscapeText("a&b<c>\"d'"), "a&amp;b&lt;c&gt;&quot;d&apos;");
}

TEST(XmlComposer, ParserFillsFoundPathsAndReportsMissingOnes) {
    const std::string reply =
        "<?xml version=\"1.0\"?><Root><Video><Width>1280</Width><Height>720</Height></Video>"
        "<Name>cam</Name></Root>";
    XmlPathItem items[3] = {Item("Video.Width"), Item("Video.Depth"), Item("Name")};
    testing::internal::CaptureStdout();
    EXPECT_EQ(XMLParser(reply, 3, items), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(items[0].value, "1280");
    EXPECT_STREQ(items[1].value, "");
    EXPECT_STREQ(items[2].value, "cam");
    // The report gives just the last name of the path, and a missing path still returns 0.
    EXPECT_EQ(out, "Depth Not Found\n");

    XmlPathItem garbage[1] = {Item("Video.Width")};
    EXPECT_EQ(XMLParser("not xml <", 1, garbage), 0);
    EXPECT_STREQ(garbage[0].value, "");
    // Twenty characters end inside the XML declaration, one short of its closing ">".
    EXPECT_EQ(XMLParser(std::string_view(reply.data(), 20), 1, garbage), 0);  // truncated
    EXPECT_STREQ(garbage[0].value, "");
}

TEST(XmlComposer, UserCountNeverGoesBelowZero) {
    EXPECT_EQ(XmlPoolsAddRef(), 1);
    EXPECT_EQ(XmlPoolsAddRef(), 2);
    EXPECT_EQ(XmlPoolsRelease(), 1);
    EXPECT_EQ(XmlPoolsRelease(), 0);
    // A release without a matching add stays at zero.
    EXPECT_EQ(XmlPoolsRelease(), 0);
}

}  // namespace
