#pragma once

#include "app/http/RQEHTTPRequestDelegate.h"

/// A receiver of progress: a queue, a progress view or a transfer row. It
/// answers the messages below that it cares for, by selector, like any
/// receiver of the engine. The byte and size messages carry the request and
/// a signed 64-bit count; `setProgress:` carries no request and a double.
using RQEProgressDelegate = RQEHTTPRequestDelegate;
using RQEProgressDelegatePtr = std::shared_ptr<RQEProgressDelegate>;

inline constexpr const char* kRQEDidReceiveBytesSelector = "request:didReceiveBytes:";
inline constexpr const char* kRQEDidSendBytesSelector = "request:didSendBytes:";
inline constexpr const char* kRQEIncrementDownloadSizeBySelector = "request:incrementDownloadSizeBy:";
inline constexpr const char* kRQEIncrementUploadSizeBySelector = "request:incrementUploadSizeBy:";
inline constexpr const char* kRQESetProgressSelector = "setProgress:";
