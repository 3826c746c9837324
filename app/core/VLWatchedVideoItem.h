#pragma once

// The stored record of a video watched through a hosted remote-access agent:
// one per (video URL, agent identifier).

#include <memory>
#include <optional>
#include <string>

#include "platform/store/ManagedObject.h"

inline constexpr char kVLWatchedVideoItemEntity[] = "VLWatchedVideoItem";

class VLWatchedVideoItem : public pf::ManagedObject {
public:
    std::optional<std::string> videoURL() const;
    void setVideoURL(const std::optional<std::string>& value);
    std::optional<std::string> deviceID() const;
    void setDeviceID(const std::optional<std::string>& value);

    std::string className() const override { return "VLWatchedVideoItem"; }
};
