#pragma once

// The media server's advanced search: the summary (a few hits of every kind
// of a category, or of everywhere) and pages of one kind. Each completion is
// called once, on the shared URL session's queue (never the main thread),
// with the result sections sorted by type, or none on any failure.

#include <functional>
#include <optional>
#include <string>

#include "app/search/VLAdvSearchProxy.h"
#include "platform/foundation/Range.h"

class VLAdvSearchZRVDatafetcher {
public:
    /// Given the sections to keep (moved in, nothing is copied).
    using Completion = std::function<void(std::optional<VLAdvSearchSections> sections)>;

    /// `maxItemsPerCategory` hits per kind from offset 0; the folder narrows
    /// a files search (type 6) that is not everywhere.
    static void searchForString(const std::string& text, const std::string& deviceBaseURL, bool searchEverywhere,
                                long long searchType, const std::optional<std::string>& currentFolderPath,
                                Completion completion);
    /// One page of one kind; a type of 200 or less sends nothing and answers none.
    static void searchDetailsForString(const std::string& text, const std::string& deviceBaseURL, bool searchEverywhere,
                                       long long searchType, pf::Range range,
                                       const std::optional<std::string>& currentFolderPath, Completion completion);
    /// Files and folders of a search that is not everywhere are narrowed to the folder.
    static bool shouldAppendPathArgument(const std::optional<std::string>& path, bool isEverywhere,
                                         long long searchType);

    /// The whole URL text of each request (tests and the benchmark read them).
    static std::string summaryURLString(const std::string& text, const std::string& deviceBaseURL,
                                        bool searchEverywhere, long long searchType,
                                        const std::optional<std::string>& currentFolderPath);
    static std::string detailsURLString(const std::string& text, const std::string& deviceBaseURL,
                                        bool searchEverywhere, long long searchType, pf::Range range,
                                        const std::optional<std::string>& currentFolderPath);
    /// The sections of an answer's body, sorted by type; none for any other answer.
    static std::optional<VLAdvSearchSections> sectionsFromData(const pf::Data& data);
};
