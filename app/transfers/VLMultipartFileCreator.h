#pragma once

// Writes a multipart body file for the network manager's uploads from a
// file's bytes in memory and the form fields, in the auto-upload temporary
// folder, and hands back where it is with its boundary. The caller owns the
// finished file.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/transfers/VLMultipartBody.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/StringEncoding.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

class VLMultipartFileCreator : public pf::Operation {
public:
    /// Body file, boundary, string encoding; the file is none when it could not be written.
    using CompletedBlock = std::function<void(const pf::URLPtr& file, const std::string& boundary, pf::StringEncoding)>;

    /// `headers` are one-entry dictionaries, in order; a "file" field's value
    /// also names the file part.
    static std::shared_ptr<VLMultipartFileCreator> create(pf::Data data, const std::vector<pf::Dictionary>& headers,
                                                          CompletedBlock completedBlock);

    void main() override;

    const std::vector<VLMultipartField>& headers() const { return headers_; }
    const std::string& fileName() const { return fileName_; }
    const pf::Data& bodyData() const { return bodyData_; }
    const pf::URLPtr& filePath() const { return filePath_; }

private:
    VLMultipartFileCreator() = default;
    /// Chooses the file (a unique prefix, "_" and the file name) when none is chosen.
    void setupBody();

    pf::Data bodyData_;
    std::vector<VLMultipartField> headers_;
    std::string fileName_;
    CompletedBlock completedBlock_;
    pf::URLPtr filePath_;
};
