#pragma once

// One line of the firmware-update overlay: its text and how it shows
// (0 and 1 plain, 2 a link; other values get no colours of their own).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/foundation/Object.h"

class VLActivityOverlayTextItem : public pf::Object {
public:
    VLActivityOverlayTextItem(std::string text, std::int64_t textType) : text_(std::move(text)), textType_(textType) {}
    static std::shared_ptr<VLActivityOverlayTextItem> textItemWithText(std::string text, std::int64_t textType) {
        return std::make_shared<VLActivityOverlayTextItem>(std::move(text), textType);
    }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    std::int64_t textType() const { return textType_; }
    void setTextType(std::int64_t type) { textType_ = type; }

private:
    std::string text_;
    std::int64_t textType_ = 0;
};
