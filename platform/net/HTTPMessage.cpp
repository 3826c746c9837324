/*
 * Builds HTTP message heads from parts or from arriving bytes, and joins them into wire bytes
 * again. createRequest and createResponse give a message whose header counts as complete at once;
 * createEmpty gives one that collects bytes in parse_ until parseHeader finds a whole head and
 * fills the same members. That switch happens once, and from then on appendBytes adds to the body.
 * Names and values set by a caller are checked on entry, because serializedMessage joins the
 * strings without escaping.
 */
#include "platform/net/HTTPMessage.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "platform/foundation/detail/Ascii.h"
#include "platform/net/detail/BeastParser.h"

#include <boost/beast/http/empty_body.hpp>

namespace pf {

namespace {

// RFC 9110 token characters.
bool isHeaderTokenChar(unsigned char c) {
    // The parameter is an unsigned char because isalnum is undefined for negative values, which a
    // plain char above 127 may have.
    if (std::isalnum(c)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    // all_of is true for an empty range, so emptiness needs its own test.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isHeaderTokenChar(c); });
}

// A CR or LF inside a value would end its line early once serializedMessage writes it. An empty
// value passes.
bool isFieldValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

}  // namespace

std::shared_ptr<HTTPMessage> HTTPMessage::createRequest(std::string method, std::string url, std::string version) {
    if (!isToken(method) || (version != kHTTPVersion1_0 && version != kHTTPVersion1_1)) return nullptr;
    // The request line is split at spaces: "GET /a b HTTP/1.1" would have four parts instead of
    // three.
    if (!isFieldValue(url) || url.find(' ') != std::string::npos) return nullptr;
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<HTTPMessage> m(new HTTPMessage);
    m->method_ = std::move(method);
    m->url_ = std::move(url);
    m->version_ = std::move(version);
    return m;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createRequest(std::string method, const URLPtr& url, std::string version) {
    if (!url) return nullptr;
    auto m = createRequest(std::move(method), url->absoluteString(), std::move(version));
    // With a base, the absolute string is made from the resolved parts: the
    // transport parses that text, as it would any other.
    if (m && !url->baseURL()) m->parsedURL_ = url;
    return m;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createResponse(long statusCode, std::string statusLine, std::string version,
                                                         std::vector<std::pair<std::string, std::string>> fields) {
    // Nothing is checked here, unlike in createRequest. headerComplete_ keeps its default of true,
    // so bytes appended later go straight to the body, and headerLength_ stays 0.
    std::shared_ptr<HTTPMessage> m(new HTTPMessage);
    m->isRequest_ = false;
    m->statusCode_ = statusCode;
    m->statusLine_ = std::move(statusLine);
    m->version_ = std::move(version);
    m->fields_ = std::move(fields);
    return m;
}

// One refusal clears valid_ for good: a later accepted call does not set it again. An empty value
// is still a value and sets an empty field; only nullopt removes one.
bool HTTPMessage::setHeaderFieldValue(std::string_view name, std::optional<std::string_view> value) {
    if (!isToken(name) || (value && !isFieldValue(*value))) {
        valid_ = false;
        return false;
    }
    // A parsed head may hold a name several times; the first match is the one replaced or erased.
    auto it = std::find_if(fields_.begin(), fields_.end(),
                           [&](const auto& f) { return detail::equalsIgnoringAsciiCase(f.first, name); });
    if (!value) {
        if (it != fields_.end()) fields_.erase(it);
    } else if (it != fields_.end()) {
        // The field keeps its place and the spelling of its name; only the value changes.
        it->second = std::string(*value);
    } else {
        fields_.emplace_back(std::string(name), std::string(*value));
    }
    return true;
}

std::optional<std::string> HTTPMessage::headerFieldValue(std::string_view name) const {
    for (const auto& f : fields_) {
        if (detail::equalsIgnoringAsciiCase(f.first, name)) return f.second;
    }
    return std::nullopt;
}

Dictionary HTTPMessage::allHeaderFields() const {
    Dictionary d;
    for (const auto& f : fields_) d.set(f.first, f.second);
    return d;
}

// Beast parses only a whole header: the bytes wait here until its empty line came.
struct HTTPMessage::Parse {
    std::string pending;
    // Once set it stays set, and appendBytes refuses further bytes without storing them.
    bool failed = false;
};

std::shared_ptr<HTTPMessage> HTTPMessage::createEmpty(bool isRequest) {
    std::shared_ptr<HTTPMessage> m(new HTTPMessage);
    m->isRequest_ = isRequest;
    // These two members send appendBytes to parseHeader; parse_ lives until the header is
    // complete.
    m->headerComplete_ = false;
    m->parse_ = std::make_shared<Parse>();
    return m;
}

bool HTTPMessage::appendBytes(const std::uint8_t* bytes, std::size_t length) {
    if (headerComplete_) {
        // Returning early keeps body_ unset, so appending nothing does not turn "no body" into an
        // empty one.
        if (length == 0) return true;
        if (!body_) body_.emplace();
        body_->insert(body_->end(), bytes, bytes + length);
        return true;
    }
    if (!parse_ || parse_->failed) return false;
    parse_->pending.append(reinterpret_cast<const char*>(bytes), length);
    return parseHeader();
}

namespace {

template <class Parser>
std::size_t httpMessagePutHeader(Parser& parser, const std::string& bytes, boost::beast::error_code& ec) {
    parser.header_limit(static_cast<std::uint32_t>(kHTTPMessageHeaderLimit));
    // Without eager parsing put stops after the empty line, so its result is the header's length
    // and body bytes stay in the buffer.
    parser.eager(false);
    // Only the header is parsed here: the body's size is the reader's to judge.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    return parser.put(boost::asio::buffer(bytes.data(), bytes.size()), ec);
}

template <class Fields>
std::vector<std::pair<std::string, std::string>> httpMessageFieldsOf(const Fields& fields) {
    std::vector<std::pair<std::string, std::string>> out;
    // The names and values are views into the parser, which ends with its block in parseHeader, so
    // they are copied. Repeated fields stay separate entries.
    for (const auto& f : fields) out.emplace_back(std::string(f.name_string()), std::string(f.value()));
    return out;
}

}  // namespace

// Each call parses the whole of pending with a new parser, so no parser state lasts between
// appends. True means "complete or still waiting"; isHeaderComplete tells which.
bool HTTPMessage::parseHeader() {
    namespace http = boost::beast::http;
    boost::beast::error_code ec;
    std::size_t used = 0;
    std::string& pending = parse_->pending;
    // A header ends with an empty line: until one is there, there is nothing to parse.
    const bool ended = pending.find("\r\n\r\n") != std::string::npos || pending.find("\n\n") != std::string::npos;
    if (!ended) {
        // 65536 bytes without an empty line may still wait; one more fails the message.
        if (pending.size() > kHTTPMessageHeaderLimit) parse_->failed = true;
        return !parse_->failed;
    }
    if (isRequest_) {
        http::request_parser<http::empty_body> parser;
        used = httpMessagePutHeader(parser, pending, ec);
        if (!ec && parser.is_header_done()) {
            const auto& msg = parser.get();
            method_ = std::string(msg.method_string());
            url_ = std::string(msg.target());
            // As it came: a server answers another version with 505.
            version_ = "HTTP/" + std::to_string(msg.version() / 10) + "." + std::to_string(msg.version() % 10);
            fields_ = httpMessageFieldsOf(msg);
        }
    } else {
        http::response_parser<http::empty_body> parser;
        used = httpMessagePutHeader(parser, pending, ec);
        if (!ec && parser.is_header_done()) {
            const auto& msg = parser.get();
            statusCode_ = msg.result_int();
            version_ = msg.version() == 10 ? kHTTPVersion1_0 : kHTTPVersion1_1;
            // The line is rebuilt from the parsed parts. Without a reason phrase it ends after the
            // code, with no trailing space.
            statusLine_ = version_ + " " + std::to_string(statusCode_);
            if (!msg.reason().empty()) statusLine_ += " " + std::string(msg.reason());
            fields_ = httpMessageFieldsOf(msg);
        }
    }
    if (ec && ec != http::error::need_more) {
        parse_->failed = true;
        return false;
    }
    // Only need_more is left here: the search above saw an empty line, but the parser did not
    // accept it as the end. The bytes wait for the next append, under the same limit.
    if (ec) {
        if (pending.size() > kHTTPMessageHeaderLimit) parse_->failed = true;
        return !parse_->failed;
    }
    headerComplete_ = true;
    headerLength_ = used;
    // With 120 bytes pending and a header of 100, the last 20 start the body. This must come
    // before parse_ is reset, since pending is a reference into it.
    if (used < pending.size()) body_ = Data(pending.begin() + static_cast<long>(used), pending.end());
    parse_.reset();
    return true;
}

Data HTTPMessage::serializedMessage() const {
    // The head goes out as stored: no Content-Length or other field is added for the body.
    std::string head = isRequest_ ? method_ + " " + url_ + " " + version_ : statusLine_;
    head += "\r\n";
    for (const auto& [name, value] : fields_) head += name + ": " + value + "\r\n";
    head += "\r\n";
    Data out(head.begin(), head.end());
    if (body_) out.insert(out.end(), body_->begin(), body_->end());
    return out;
}

std::string HTTPMessage::description() const {
    if (isRequest_) return method_ + " " + url_ + " " + version_;
    return statusLine_;
}

}  // namespace pf
