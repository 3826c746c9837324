#pragma once

// The song count and total duration of a playlist, on one line: the header
// and footer of a playlist's songs on both the tablet and the phone.

#include "app/toolkit/VLGenericHeader.h"

class VLMusicSongCountTableHeader : public VLGenericHeader {
public:
    using VLGenericHeader::VLGenericHeader;
    /// Styled as a centred line with a white shadow.
    static std::shared_ptr<VLMusicSongCountTableHeader> create();
    void setupStyle() override;
    /// No image, no texts.
    void clearData();
    /// "2 Songs, 4:00" for 4.0 minutes and 2 songs; the detail text stays as it is.
    void setupWithDuration(double minutes, long totalCount);
};
