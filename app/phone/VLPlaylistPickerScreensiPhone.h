#pragma once

// The pickers of existing playlists and slideshows the playlist handler
// presents to add a selection to one: the music list of playlists, or the
// photos list of slideshows, each carrying the selection to add.

#include "app/content/VLPlaylistOperationHandler.h"

class VLPlaylistPickerScreensiPhone final : public VLPlaylistPickerScreens {
public:
    std::shared_ptr<pf::ViewController> pickerForRequest(const VLPlaylistPickerRequest& request) override;
};
