#pragma once

// What list cells and the action bar ask of any item.

#include <optional>
#include <string>

class VLItemInteractionProtocol {
public:
    virtual ~VLItemInteractionProtocol() = default;

    /// The URL that identifies the item on the device; none for kinds without one.
    virtual std::optional<std::string> itemUrl() const = 0;
    /// The content-type code (0 to 67).
    virtual unsigned long contentType() const = 0;
    virtual std::optional<std::string> itemId() const = 0;
    /// Transfer progress, 0 to 1.
    virtual double progress() const = 0;
    virtual void setProgress(double progress) = 0;
    virtual bool selected() const = 0;
    virtual void setSelected(bool selected) = 0;
    virtual bool downloading() const = 0;
    virtual void setDownloading(bool downloading) = 0;
};
