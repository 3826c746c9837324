#pragma once

// The system's player screen: it shows a player's picture and, unless told
// not to, its own playback controls. Nothing is drawn here; the screen keeps
// its player and whether the controls show. Main thread.

#include <memory>

#include "platform/media/Player.h"
#include "platform/ui/ViewController.h"

namespace pf {

class PlayerViewController : public ViewController {
public:
    static std::shared_ptr<PlayerViewController> create() { return std::make_shared<PlayerViewController>(); }

    const PlayerPtr& player() const { return player_; }
    void setPlayer(PlayerPtr player) { player_ = std::move(player); }
    bool showsPlaybackControls() const { return showsPlaybackControls_; }
    void setShowsPlaybackControls(bool shows) { showsPlaybackControls_ = shows; }

    std::string className() const override { return "AVPlayerViewController"; }

private:
    PlayerPtr player_;
    bool showsPlaybackControls_ = true;
};

}  // namespace pf
