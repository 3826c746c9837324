#include "app/http/RQEFormDataRequest.h"

#include <algorithm>

#include "app/foundation/VLConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/UUID.h"

namespace {

// Beside what the escaping always escapes: everything but letters, digits, "-", "." and "_".
constexpr std::string_view kAlsoEscaped = ":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`";

// Text of a part header: a quote or a line break in a name would end the
// field or start another header, so they go as percent-escapes.
std::string headerSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

// UTF-8 text as Latin-1 bytes; none when a character has no Latin-1 form.
std::optional<std::string> latin1(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[++i]);
            out += static_cast<char>(((c & 0x03) << 6) | (next & 0x3F));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

RQEFormDataRequest::RQEFormDataRequest(pf::URLPtr url) : RQEHTTPRequest(std::move(url)) {
    setRequestMethod("POST");
}

std::shared_ptr<RQEFormDataRequest> RQEFormDataRequest::requestWithURL(pf::URLPtr url) {
    return std::make_shared<RQEFormDataRequest>(std::move(url));
}

std::shared_ptr<RQEHTTPRequest> RQEFormDataRequest::copy() const {
    auto other = std::make_shared<RQEFormDataRequest>(url());
    copyConfigurationTo(*other);
    other->setPostData(postData());
    other->setFileData(fileData());
    other->postFormat_ = postFormat_;
    other->stringEncoding_ = stringEncoding_;
    other->setRequestMethod(requestMethod());
    return other;
}

// ---- Entries ----

std::optional<std::vector<RQEFormDataRequest::ValueEntry>> RQEFormDataRequest::postData() const {
    std::lock_guard lock(entriesLock_);
    return postData_;
}
void RQEFormDataRequest::setPostData(std::optional<std::vector<ValueEntry>> entries) {
    std::lock_guard lock(entriesLock_);
    postData_ = std::move(entries);
}
std::optional<std::vector<RQEFormDataRequest::PartEntry>> RQEFormDataRequest::fileData() const {
    std::lock_guard lock(entriesLock_);
    return fileData_;
}
void RQEFormDataRequest::setFileData(std::optional<std::vector<PartEntry>> entries) {
    std::lock_guard lock(entriesLock_);
    fileData_ = std::move(entries);
}

void RQEFormDataRequest::addPostValue(const pf::Value& value, const std::optional<std::string>& key) {
    if (!key) return;
    std::lock_guard lock(entriesLock_);
    if (!postData_) postData_.emplace();
    postData_->push_back({*key, value.description()});
}

void RQEFormDataRequest::setPostValue(const pf::Value& value, const std::optional<std::string>& key) {
    if (!key) return;
    {
        std::lock_guard lock(entriesLock_);
        if (postData_) {
            postData_->erase(std::remove_if(postData_->begin(), postData_->end(),
                                            [&](const ValueEntry& e) { return e.key == *key; }),
                             postData_->end());
        }
    }
    addPostValue(value, key);
}

void RQEFormDataRequest::addPart(PartEntry part) {
    std::lock_guard lock(entriesLock_);
    if (!fileData_) fileData_.emplace();
    fileData_->push_back(std::move(part));
}

void RQEFormDataRequest::removeParts(const std::string& key) {
    std::lock_guard lock(entriesLock_);
    if (!fileData_) return;
    fileData_->erase(
        std::remove_if(fileData_->begin(), fileData_->end(), [&](const PartEntry& e) { return e.key == key; }),
        fileData_->end());
}

void RQEFormDataRequest::addData(pf::Data data, const std::string& key) {
    addData(std::move(data), std::string("file"), std::nullopt, key);
}

void RQEFormDataRequest::addData(pf::Data data, const std::optional<std::string>& fileName,
                                 const std::optional<std::string>& contentType, const std::string& key) {
    addPart({key, fileName.value_or("file"), contentType.value_or("application/octet-stream"),
             std::make_shared<const pf::Data>(std::move(data))});
}

void RQEFormDataRequest::addData(pf::AssetRepresentationPtr asset, const std::optional<std::string>& fileName,
                                 const std::optional<std::string>& contentType, const std::string& key) {
    addPart({key, fileName.value_or("file"), contentType.value_or("application/octet-stream"), std::move(asset)});
}

void RQEFormDataRequest::setData(pf::Data data, const std::string& key) {
    removeParts(key);
    addData(std::move(data), key);
}

void RQEFormDataRequest::setData(pf::Data data, const std::optional<std::string>& fileName,
                                 const std::optional<std::string>& contentType, const std::string& key) {
    removeParts(key);
    addData(std::move(data), fileName, contentType, key);
}

void RQEFormDataRequest::setData(pf::AssetRepresentationPtr asset, const std::optional<std::string>& fileName,
                                 const std::optional<std::string>& contentType, const std::string& key) {
    removeParts(key);
    addData(std::move(asset), fileName, contentType, key);
}

void RQEFormDataRequest::addFile(const std::string& path, const std::string& key) {
    addFile(path, std::nullopt, std::nullopt, key);
}

void RQEFormDataRequest::addFile(const std::string& path, const std::optional<std::string>& fileName,
                                 const std::optional<std::string>& contentType, const std::string& key) {
    bool isDirectory = false;
    if (!pf::FileManager::defaultManager()->fileExistsAtPath(path, &isDirectory) || isDirectory) {
        failWithError(pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeBuildingRequest,
                                                 pf::format("No file exists at %@", path)));
    }
    std::string type = contentType ? *contentType : mimeTypeForFileAtPath(path).value_or("application/octet-stream");
    addPart({key, fileName.value_or(pf::lastPathComponent(path)), std::move(type), path});
}

void RQEFormDataRequest::setFile(const std::string& path, const std::string& key) {
    removeParts(key);
    addFile(path, key);
}

void RQEFormDataRequest::setFile(const std::string& path, const std::optional<std::string>& fileName,
                                 const std::optional<std::string>& contentType, const std::string& key) {
    removeParts(key);
    addFile(path, fileName, contentType, key);
}

// ---- The body ----

std::string RQEFormDataRequest::charsetName() const {
    return pf::IANACharSetNameOfStringEncoding(stringEncoding_).value_or("utf-8");
}

std::optional<std::string> RQEFormDataRequest::encoded(const std::string& text) const {
    if (stringEncoding_ == pf::kUTF8StringEncoding) return text;
    if (stringEncoding_ == pf::kASCIIStringEncoding) {
        if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            return text;
        }
        return std::nullopt;
    }
    if (stringEncoding_ == pf::kISOLatin1StringEncoding) return latin1(text);
    return std::nullopt;
}

void RQEFormDataRequest::appendPostString(const std::string& text) {
    auto bytes = encoded(text);
    if (!bytes) {
        // Text the encoding cannot carry is never sent altered.
        failWithError(pf::Error::withDescription(RQEHTTPRequestErrorDomain, RQEErrorCodeBuildingRequest,
                                                 "The form's text cannot be written in its string encoding"));
        return;
    }
    appendPostData(pf::Data(bytes->begin(), bytes->end()));
}

std::string RQEFormDataRequest::encodeURL(const std::string& text) const {
    auto bytes = encoded(text);
    if (!bytes) return {};
    return pf::stringByAddingLegacyPercentEscapes(*bytes, kAlsoEscaped);
}

void RQEFormDataRequest::buildPostBody() {
    if (haveBuiltPostBody()) return;
    auto values = postData();
    auto parts = fileData();
    if (!values && !parts) {
        RQEHTTPRequest::buildPostBody();
        return;
    }
    if (parts && !parts->empty()) setShouldStreamPostDataFromDisk(true);
    if (postFormat_ == RQEPostFormatURLEncoded) {
        buildURLEncodedPostBody();
    } else {
        buildMultipartFormDataPostBody();
    }
    if (error()) return;
    RQEHTTPRequest::buildPostBody();
}

void RQEFormDataRequest::buildURLEncodedPostBody() {
    auto parts = fileData();
    if (parts && !parts->empty()) {
        postFormat_ = RQEPostFormatMultipart;
        buildMultipartFormDataPostBody();
        return;
    }
    addRequestHeader("Content-Type", pf::format("application/x-www-form-urlencoded; charset=%@", charsetName()));
    auto values = postData().value_or(std::vector<ValueEntry>{});
    for (std::size_t i = 0; i < values.size(); ++i) {
        appendPostString(pf::format("%@=%@%@", encodeURL(values[i].key), encodeURL(values[i].value),
                                    i + 1 < values.size() ? "&" : ""));
        if (error()) return;
    }
}

void RQEFormDataRequest::buildMultipartFormDataPostBody() {
    const std::string boundary = "0xKhTmLbOuNdArY-" + pf::UUID().UUIDString();
    addRequestHeader("Content-Type",
                     pf::format("multipart/form-data; charset=%@; boundary=%@", charsetName(), boundary));
    const std::string separator = pf::format("\r\n--%@\r\n", boundary);
    auto values = postData().value_or(std::vector<ValueEntry>{});
    auto parts = fileData().value_or(std::vector<PartEntry>{});

    appendPostString(pf::format("--%@\r\n", boundary));
    for (std::size_t i = 0; i < values.size() && !error(); ++i) {
        appendPostString(pf::format("Content-Disposition: form-data; name=\"%@\"\r\n\r\n", headerSafe(values[i].key)));
        appendPostString(values[i].value);
        if (i + 1 < values.size() || !parts.empty()) appendPostString(separator);
    }
    for (std::size_t i = 0; i < parts.size() && !error(); ++i) {
        const auto& part = parts[i];
        appendPostString(pf::format("Content-Disposition: form-data; name=\"%@\"; filename=\"%@\"\r\n",
                                    headerSafe(part.key), headerSafe(part.fileName)));
        appendPostString(pf::format("Content-Type: %@\r\n\r\n", headerSafe(part.contentType)));
        if (const auto* asset = std::get_if<pf::AssetRepresentationPtr>(&part.data)) {
            appendPostDataFromAssetRepresentation(*asset);
        } else if (const auto* path = std::get_if<std::string>(&part.data)) {
            appendPostDataFromFile(*path);
        } else if (const auto& bytes = std::get<std::shared_ptr<const pf::Data>>(part.data)) {
            appendPostData(*bytes);
        }
        if (i + 1 < parts.size()) appendPostString(separator);
    }
    if (!error()) appendPostString(pf::format("\r\n--%@--\r\n", boundary));
}

long long RQEFormDataRequest::getAssetSize() const {
    auto parts = fileData();
    if (!parts) return -1;
    for (const auto& part : *parts) {
        if (const auto* asset = std::get_if<pf::AssetRepresentationPtr>(&part.data)) {
            if (*asset) return (*asset)->size();
        }
        const auto& size = userInfo()[kItemSizeKey];
        if (size.isNumber()) return size.integerValue();
    }
    return -1;
}
