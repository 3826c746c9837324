#pragma once

// The network manager's listener for image downloads of its picture queue:
// told of every finished or failed download on the main thread, with the
// result dictionary under the keys below.

#include "platform/foundation/Value.h"

inline constexpr char kVLNetManImageInfoSuccessKey[] = "com.halvorn.netman.kVLNetManImageInfoSuccessKey";
inline constexpr char kVLNetManImageInfoDownloadPathKey[] = "com.halvorn.netman.kVLNetManImageInfoDownloadPathKey";
inline constexpr char kVLNetManImageInfoImageItemKey[] = "com.halvorn.netman.kVLNetManImageInfoImageItemKey";

class VLNetManagerImageDownloadDelegate {
public:
    virtual ~VLNetManagerImageDownloadDelegate() = default;
    /// Success flag (number), download path and the item (an object value).
    virtual void imageDownloadFinished(const pf::Dictionary& result) = 0;
};
