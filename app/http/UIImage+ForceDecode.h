#pragma once

// Decoding an image before it is shown, so that the first display does not
// pay for it.

#include "platform/ui/Image.h"

/// A copy of the image redrawn into an upright bitmap, its pixels decoded;
/// the image itself when it has no pixels to decode, none for none.
pf::ImagePtr decodedImageWithImage(const pf::ImagePtr& image);
