/*
 * Parses an XML document with expat and passes its events to a delegate, synchronously on the
 * thread that calls parse(). The document is either given as bytes or loaded from a URL when
 * parse() starts, and is then fed to expat in pieces. The static callbacks turn expat's C
 * arguments into delegate calls and fall silent once aborted_ is set. parser_ is non-null only
 * while expat is running, which is how abortParsing() knows whether there is something to stop.
 */
#include "platform/foundation/XMLParser.h"

#include <expat.h>

#include <condition_variable>
#include <mutex>

#include "platform/foundation/DataFile.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLSession.h"

namespace pf {

namespace {

// Codes of the parser's error domain that this parser reports.
constexpr long kInternalError = 1;
constexpr long kDocumentStartError = 4;
// Covers every expat error other than a document without elements.
constexpr long kNotWellFormedError = 64;

/// Loads the document with a session of its own and waits for the answer.
std::optional<Data> fetch(const URLPtr& url, double timeoutSeconds, ErrorPtr* error) {
    URLSessionConfiguration configuration = URLSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = timeoutSeconds;
    auto session = URLSession::sessionWithConfiguration(configuration);
    auto request = URLRequest::requestWithURL(url);
    request->setTimeoutInterval(timeoutSeconds);
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Data data;
        long status = 0;
        ErrorPtr error;
    };
    // Shared with the completion handler, which keeps the mutex and condition alive until it has
    // finished with them, even if this function has already returned.
    auto outcome = std::make_shared<Outcome>();
    auto task = session->dataTaskWithRequest(
        request, [outcome](const Data& data, const HTTPURLResponsePtr& response, const ErrorPtr& failure) {
            std::lock_guard lock(outcome->mutex);
            outcome->data = data;
            outcome->status = response ? response->statusCode() : 0;
            outcome->error = failure;
            outcome->finished = true;
            outcome->done.notify_all();
        });
    task->resume();
    std::unique_lock lock(outcome->mutex);
    // The predicate covers both a spurious wake-up and an answer that arrived before the wait
    // began.
    outcome->done.wait(lock, [&] { return outcome->finished; });
    if (outcome->error) {
        if (error) *error = outcome->error;
        return std::nullopt;
    }
    // A missing response was recorded as status 0, so it is refused here too.
    if (outcome->status < 200 || outcome->status > 299) {
        if (error)
            *error = Error::withDescription(kXMLParserErrorDomain, kDocumentStartError,
                                            "status " + std::to_string(outcome->status));
        return std::nullopt;
    }
    return std::move(outcome->data);
}

}  // namespace

struct XMLParserCallbacks {
    static XMLParser& of(void* user) { return *static_cast<XMLParser*>(user); }

    static void start(void* user, const XML_Char* name, const XML_Char** attributes) {
        XMLParser& p = of(user);
        // Expat may still deliver some callbacks after being stopped, so each handler checks the
        // flag itself.
        if (!p.delegate_ || p.aborted_) return;
        std::map<std::string, std::string> map;
        // Expat passes names and values alternately, ended by a null pointer, hence the step of
        // two.
        for (const XML_Char** a = attributes; a && a[0] && a[1]; a += 2) map[a[0]] = a[1];
        p.delegate_->didStartElement(p, name, map);
    }
    static void end(void* user, const XML_Char* name) {
        XMLParser& p = of(user);
        if (p.delegate_ && !p.aborted_) p.delegate_->didEndElement(p, name);
    }
    // The text is not null-terminated, and expat may split one run of text over several calls, so
    // a delegate has to join the pieces until the element ends.
    static void characters(void* user, const XML_Char* text, int length) {
        XMLParser& p = of(user);
        if (p.delegate_ && !p.aborted_ && length > 0)
            p.delegate_->foundCharacters(p, std::string_view(text, static_cast<std::size_t>(length)));
    }
};

XMLParser::XMLParser(Data data) : data_(std::move(data)) {}

// Loads nothing yet; the read or request happens inside parse(). A null URL gives no parser.
std::unique_ptr<XMLParser> XMLParser::withContentsOfURL(URLPtr url, double timeoutSeconds) {
    if (!url) return nullptr;
    std::unique_ptr<XMLParser> parser(new XMLParser());
    parser->url_ = std::move(url);
    parser->timeoutSeconds_ = timeoutSeconds;
    return parser;
}

void XMLParser::fail(long code, std::string description) {
    error_ = Error::withDescription(kXMLParserErrorDomain, code, std::move(description));
    if (delegate_) delegate_->parseErrorOccurred(*this, error_);
}

// Meant to be called from a delegate method during parse(). XML_FALSE makes the stop final rather
// than a pause. An abort made before parse() has no effect, since parse() clears the flag.
void XMLParser::abortParsing() {
    aborted_ = true;
    if (parser_) XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

bool XMLParser::parse() {
    error_.reset();
    aborted_ = false;
    if (url_) {
        ErrorPtr readError;
        std::optional<Data> loaded = url_->isFileURL() ? dataWithContentsOfFile(url_->path(), &readError)
                                                       : fetch(url_, timeoutSeconds_, &readError);
        // Loading failed before expat was created, so the delegate hears of the error without a
        // document start.
        if (!loaded) {
            error_ = readError ? readError
                               : Error::withDescription(kXMLParserErrorDomain, kDocumentStartError, "unreadable");
            if (delegate_) delegate_->parseErrorOccurred(*this, error_);
            return false;
        }
        data_ = std::move(*loaded);
    }
    if (data_.size() > kMaximumDocumentBytes) {
        fail(kInternalError, "document too large");
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        fail(kInternalError, "no parser");
        return false;
    }
    parser_ = parser;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &XMLParserCallbacks::start, &XMLParserCallbacks::end);
    XML_SetCharacterDataHandler(parser, &XMLParserCallbacks::characters);
    if (delegate_) delegate_->parserDidStartDocument(*this);
    // Fed in pieces, as a stream would arrive: one document never needs to be one buffer for expat.
    constexpr std::size_t kPiece = 64 * 1024;
    bool ok = true;
    std::size_t offset = 0;
    // The loop body runs at least once, so an empty document still reaches expat as a final piece
    // of 0 bytes and is reported as having no elements. A document of 150000 bytes goes in as
    // 65536, 65536 and 18928.
    do {
        const std::size_t n = std::min(kPiece, data_.size() - offset);
        const bool last = offset + n == data_.size();
        if (XML_Parse(parser, reinterpret_cast<const char*>(data_.data() + offset), static_cast<int>(n),
                      last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        offset += n;
    } while (offset < data_.size());
    if (!ok && !aborted_) {
        // Code and line number must be read before the parser is freed.
        const XML_Error code = XML_GetErrorCode(parser);
        const std::string where = " at line " + std::to_string(XML_GetCurrentLineNumber(parser));
        // Cleared before the delegate is told, so that an abortParsing() call from there does not
        // touch the freed parser.
        parser_ = nullptr;
        XML_ParserFree(parser);
        fail(code == XML_ERROR_NO_ELEMENTS ? kDocumentStartError : kNotWellFormedError,
             std::string(XML_ErrorString(code)) + where);
        return false;
    }
    parser_ = nullptr;
    XML_ParserFree(parser);
    // Tests the flag whatever XML_Parse returned. An abort sets the error and returns false, but
    // calls neither parseErrorOccurred nor parserDidEndDocument.
    if (aborted_) {
        error_ = Error::withDescription(kXMLParserErrorDomain, 512, "parsing aborted");
        return false;
    }
    if (delegate_) delegate_->parserDidEndDocument(*this);
    return true;
}

}  // namespace pf
