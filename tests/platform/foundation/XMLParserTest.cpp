// The event-driven XML parser over expat: events in document order, text
// handed over in pieces that add up to the element's text, errors for
// malformed or empty documents, stopping from a delegate, and documents read
// from files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/XMLParser.h"
#include "support/Peers.h"

namespace {

// Flattens the callbacks into one list of strings that a test can compare in a single step. Text
// gathers from the latest tag and is attached to the next end event; both start and end clear it,
// so a parent does not inherit its children's text.
struct RecordingXMLDelegate : pf::XMLParserDelegate {
    std::vector<std::string> events;
    std::string text;
    int chunks = 0;
    int errors = 0;
    // Name of the element whose start stops the parser. The start event is recorded before the
    // stop, so it still appears in the list.
    std::string stopAt;

    void didStartElement(pf::XMLParser& parser, const std::string& name,
                         const std::map<std::string, std::string>& attributes) override {
        std::string e = "<" + name;
        // The map iterates by attribute name, so the recorded order is alphabetical, not that of
        // the document.
        for (const auto& [k, v] : attributes) e += " " + k + "=" + v;
        events.push_back(e + ">");
        text.clear();
        if (name == stopAt) parser.abortParsing();
    }
    void foundCharacters(pf::XMLParser&, std::string_view characters) override {
        // Appending copies the piece, so nothing here depends on the view after the callback
        // returns.
        text.append(characters);
        ++chunks;
    }
    void didEndElement(pf::XMLParser&, const std::string& name) override {
        events.push_back("</" + name + ">" + text);
        text.clear();
    }
    void parseErrorOccurred(pf::XMLParser&, const pf::ErrorPtr&) override { ++errors; }
};

TEST(XMLParserTest, EventsComeInOrderAndTextAddsUpAcrossPieces) {
    pf::XMLParser parser(std::string_view(
        "<?xml version=\"1.0\"?><dict a=\"1\"><key>SWURL</key><string>https://h/f?a=1&amp;b=2 x</string></dict>"));
    RecordingXMLDelegate delegate;
    // The parser is given a plain pointer, so the delegate has to stay alive until parse()
    // returns.
    parser.setDelegate(&delegate);
    ASSERT_TRUE(parser.parse());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"<dict a=1>", "<key>", "</key>SWURL", "<string>",
                                                         "</string>https://h/f?a=1&b=2 x", "</dict>"}));
    // The entity splits the text: a delegate keeping only the last piece would lose the start.
    EXPECT_GT(delegate.chunks, 2);
    EXPECT_EQ(delegate.errors, 0);
}

TEST(XMLParserTest, MalformedEmptyAndStoppedDocumentsFail) {
    const struct {
        const char* name;
        std::string document;
    } cases[] = {
        {"cut short", "<plist><dict><key>product</key><string>Bre"},
        {"mismatched tags", "<a><b></a></b>"},
        {"empty", ""},
        {"not XML", "{\"json\": true}"},
        {"undefined entity", "<a>&nope;</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view points into the cases array, which outlives the parser, so the text stays valid
        // during parsing.
        pf::XMLParser parser(std::string_view(c.document));
        RecordingXMLDelegate delegate;
        parser.setDelegate(&delegate);
        EXPECT_FALSE(parser.parse());
        ASSERT_TRUE(parser.parserError());
        EXPECT_EQ(parser.parserError()->domain(), pf::kXMLParserErrorDomain);
        // One failure means one report, for the empty document as well.
        EXPECT_EQ(delegate.errors, 1);
    }
    pf::XMLParser parser(std::string_view("<a><b>1</b><c>2</c></a>"));
    RecordingXMLDelegate delegate;
    delegate.stopAt = "c";
    parser.setDelegate(&delegate);
    // The document is well formed, yet a stop makes parse() return false. Neither the text "2" nor
    // the end tags of c and a are delivered.
    EXPECT_FALSE(parser.parse());
    EXPECT_EQ(delegate.events, (std::vector<std::string>{"<a>", "<b>", "</b>1", "<c>"}));
}

TEST(XMLParserTest, ReadsAFileURLAndFailsOnAMissingOne) {
    pftest::TempDir dir;
    pftest::writeFile(dir.file("feed.xml"), "<key>new-Version</key>");
    auto parser = pf::XMLParser::withContentsOfURL(pf::URL::URLWithString("file://" + dir.file("feed.xml")));
    ASSERT_TRUE(parser);
    RecordingXMLDelegate delegate;
    parser->setDelegate(&delegate);
    EXPECT_TRUE(parser->parse());
    EXPECT_EQ(delegate.events.back(), "</key>new-Version");
    auto missing = pf::XMLParser::withContentsOfURL(pf::URL::URLWithString("file://" + dir.file("none.xml")));
    // A missing file still yields a parser; the failure shows up in parse() and parserError(), so
    // callers must check there and not rely on a null result.
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->parse());
    EXPECT_TRUE(missing->parserError());
}

}  // namespace
