#pragma once

// A video of a device listing, or a video file on the phone.

#include <memory>
#include <optional>
#include <string>

#include "app/core/VLBaseItem.h"
#include "app/core/VLItemProgressReceiver.h"

/// Also a progress receiver: a transfer request sets its `progress` directly.
class VLVideoItem : public VLBaseItem, public VLItemProgressReceiver {
public:
    static std::shared_ptr<VLVideoItem> videoItem(const Context& context);
    static std::shared_ptr<VLVideoItem> videoItem();
    static std::shared_ptr<VLVideoItem> itemWithDictionary(const pf::Dictionary& dictionary, const Context& context);
    static std::shared_ptr<VLVideoItem> itemWithDictionary(const pf::Dictionary& dictionary);
    /// A video of the local content store.
    static std::shared_ptr<VLVideoItem> videoItemWithId(
        const std::optional<std::string>& id, const std::optional<std::string>& title,
        const std::optional<std::string>& url, const std::optional<pf::Date>& date, long viewCount,
        unsigned long long size, const std::optional<std::string>& thumbUrl,
        const std::optional<std::string>& videoGenre, const std::optional<pf::Date>& dateTaken, const Context& context);
    static std::shared_ptr<VLVideoItem> videoItemWithId(
        const std::optional<std::string>& id, const std::optional<std::string>& title,
        const std::optional<std::string>& url, const std::optional<pf::Date>& date, long viewCount,
        unsigned long long size, const std::optional<std::string>& thumbUrl,
        const std::optional<std::string>& videoGenre, const std::optional<pf::Date>& dateTaken);
    void setupWithId(const std::optional<std::string>& id, const std::optional<std::string>& title,
                     const std::optional<std::string>& url, const std::optional<pf::Date>& date, long viewCount,
                     unsigned long long size, const std::optional<std::string>& thumbUrl,
                     const std::optional<std::string>& videoGenre, const std::optional<pf::Date>& dateTaken);

    void setupWithDictionary(const pf::Dictionary& dictionary) override;
    pf::Dictionary convertToDictionary() override;
    unsigned long contentType() const override;

    double duration() const;
    void setDuration(double value);
    bool videoStreaming() const;
    /// Also keeps the transfer registry's video-stream record of the item in step.
    void setVideoStreaming(bool value);
    /// Never empty: "Unknown" when there is none.
    std::optional<std::string> videoGenre() const;
    void setVideoGenre(const std::optional<std::string>& value);
    std::optional<pf::Date> dateTaken() const;
    void setDateTaken(std::optional<pf::Date> value);

    /// Whether a watched record exists for this video and the selected hosted agent.
    bool isWatched() const;
    /// Records the video as watched through the selected agent (nothing without one).
    void markAsWatched();
    void removeFromWatchedList();

    std::string className() const override { return "VLVideoItem"; }

private:
    void receiveProgress(double progress) override { setProgress(progress); }
};

using VLVideoItemPtr = std::shared_ptr<VLVideoItem>;
