#pragma once

// An event-driven XML parser over expat: the delegate hears each element's
// start and end and the character data between, in document order. Character
// data may arrive in several chunks for one stretch of text (expat splits it
// at entity references, line ends and buffer ends), so a delegate that wants
// an element's text accumulates the chunks until the element ends.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {

class XMLParser;

class XMLParserDelegate {
public:
    virtual ~XMLParserDelegate() = default;
    virtual void parserDidStartDocument(XMLParser& parser) { (void)parser; }
    virtual void parserDidEndDocument(XMLParser& parser) { (void)parser; }
    virtual void didStartElement(XMLParser& parser, const std::string& elementName,
                                 const std::map<std::string, std::string>& attributes) {
        (void)parser, (void)elementName, (void)attributes;
    }
    virtual void didEndElement(XMLParser& parser, const std::string& elementName) { (void)parser, (void)elementName; }
    virtual void foundCharacters(XMLParser& parser, std::string_view characters) { (void)parser, (void)characters; }
    virtual void parseErrorOccurred(XMLParser& parser, const ErrorPtr& error) { (void)parser, (void)error; }
};

inline constexpr char kXMLParserErrorDomain[] = "NSXMLParserErrorDomain";

class XMLParser {
public:
    /// A document held in memory.
    explicit XMLParser(Data data);
    explicit XMLParser(std::string_view text) : XMLParser(Data(text.begin(), text.end())) {}
    /// A document fetched (synchronously, when parse() runs) from a URL:
    /// "file" URLs are read, "http" and "https" are loaded with the URL
    /// session; a status other than 2xx counts as a failure to read.
    static std::unique_ptr<XMLParser> withContentsOfURL(URLPtr url, double timeoutSeconds = 60);

    void setDelegate(XMLParserDelegate* delegate) { delegate_ = delegate; }
    /// Parses the whole document; false on a read or parse error (the delegate hears it).
    bool parse();
    /// Stops a running parse from inside a delegate call; parse() then returns false.
    void abortParsing();
    ErrorPtr parserError() const { return error_; }

    /// Documents are refused above this size (expat also limits entity expansion).
    static constexpr std::size_t kMaximumDocumentBytes = 16 << 20;

private:
    XMLParser() = default;
    void fail(long code, std::string description);

    Data data_;
    URLPtr url_;
    double timeoutSeconds_ = 60;
    XMLParserDelegate* delegate_ = nullptr;
    ErrorPtr error_;
    void* parser_ = nullptr;
    bool aborted_ = false;

    friend struct XMLParserCallbacks;
};

}  // namespace pf
