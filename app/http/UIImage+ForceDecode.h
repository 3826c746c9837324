#pragma once

// Decoding an image before it is shown, so that the first display does not
// pay for it.

#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"

/// The image's bitmap drawn into a device-RGB bitmap context of its pixel
/// size and bits per component, with the alpha info adjusted by
/// `decodedBitmapInfo`, and returned with the image's scale and orientation.
/// An animated image, one without pixels, or one whose context cannot be
/// made comes back as it is; none for none.
pf::ImagePtr decodedImageWithImage(const pf::ImagePtr& image);

/// The bitmap information a force decode asks for: no alpha becomes a
/// skipped first byte (colour spaces of more than one component); any real
/// alpha becomes premultiplied first (3-component spaces); skipped bytes
/// stay. The bits above the alpha info are kept.
pf::BitmapInfo decodedBitmapInfo(pf::BitmapInfo info, long colorSpaceComponents);
