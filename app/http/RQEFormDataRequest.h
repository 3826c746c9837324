#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/http/RQEHTTPRequest.h"
#include "platform/media/AssetRepresentation.h"

enum RQEPostFormat : int {
    RQEPostFormatMultipart = 0,
    RQEPostFormatURLEncoded = 1,
};

/// A request whose body is an HTML form: named text values and named parts
/// (bytes, a file, or a photo-library asset), sent url-encoded or as
/// multipart/form-data. A form with a part is written to a temporary file
/// and streamed from it, so parts of any size take bounded memory.
class RQEFormDataRequest : public RQEHTTPRequest {
public:
    struct ValueEntry {
        std::string key;
        std::string value;
    };
    struct PartEntry {
        std::string key;
        std::string fileName;
        std::string contentType;
        /// Bytes, the path of a file, or an asset.
        std::variant<std::shared_ptr<const pf::Data>, std::string, pf::AssetRepresentationPtr> data;
    };

    /// Method "POST", url-encoded, UTF-8.
    explicit RQEFormDataRequest(pf::URLPtr url);
    static std::shared_ptr<RQEFormDataRequest> requestWithURL(pf::URLPtr url);
    std::shared_ptr<RQEHTTPRequest> copy() const override;

    /// Appends a value (its "%@" text); none without a key.
    void addPostValue(const pf::Value& value, const std::optional<std::string>& key);
    /// Removes every value with the key, then appends.
    void setPostValue(const pf::Value& value, const std::optional<std::string>& key);

    void addData(pf::Data data, const std::string& key);
    void addData(pf::Data data, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void addData(pf::AssetRepresentationPtr asset, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void setData(pf::Data data, const std::string& key);
    void setData(pf::Data data, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void setData(pf::AssetRepresentationPtr asset, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);

    /// A file part: the name defaults to the path's last component, the type
    /// to the file's MIME type. A path without a file fails the request (code
    /// 6); the part is still kept.
    void addFile(const std::string& path, const std::string& key);
    void addFile(const std::string& path, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void setFile(const std::string& path, const std::string& key);
    void setFile(const std::string& path, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);

    /// Builds the body once, when the request starts (or a queue asks).
    void buildPostBody() override;
    bool hasBodyPartsToBuild() const override { return postData() || fileData(); }
    void buildURLEncodedPostBody();
    void buildMultipartFormDataPostBody();
    /// Appends text in `stringEncoding`.
    void appendPostString(const std::string& text);
    /// Percent-escapes everything but ASCII letters, digits, "-", "." and "_".
    std::string encodeURL(const std::string& text) const;
    /// The upload's size: the first asset part's size, or the user info's
    /// "itemSize" for another part; -1 without parts or answer.
    long long getAssetSize() const;

    std::optional<std::vector<ValueEntry>> postData() const;
    void setPostData(std::optional<std::vector<ValueEntry>> entries);
    std::optional<std::vector<ValueEntry>> quellmarchPostData() const { return postData(); }
    std::optional<std::vector<PartEntry>> fileData() const;
    void setFileData(std::optional<std::vector<PartEntry>> entries);
    int postFormat() const { return postFormat_; }
    void setPostFormat(int format) { postFormat_ = format; }
    pf::StringEncoding stringEncoding() const { return stringEncoding_; }
    void setStringEncoding(pf::StringEncoding encoding) { stringEncoding_ = encoding; }

private:
    void addPart(PartEntry part);
    void removeParts(const std::string& key);
    std::string charsetName() const;
    std::optional<std::string> encoded(const std::string& text) const;

    mutable std::mutex entriesLock_;
    std::optional<std::vector<ValueEntry>> postData_;
    std::optional<std::vector<PartEntry>> fileData_;
    int postFormat_ = RQEPostFormatURLEncoded;
    pf::StringEncoding stringEncoding_ = pf::kUTF8StringEncoding;
};

using RQEFormDataRequestPtr = std::shared_ptr<RQEFormDataRequest>;
