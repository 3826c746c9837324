/*
 * Stores a shared player and a gravity string for a layer; the setters only replace what is held
 * and call nothing on the player.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/media/Player.h"
#include "platform/ui/Layer.h"

namespace pf {

/// A layer that shows a player's video; it holds the player and nothing more.
class PlayerLayer : public Layer {
public:
    static std::shared_ptr<PlayerLayer> layer() { return std::make_shared<PlayerLayer>(); }
    static std::shared_ptr<PlayerLayer> playerLayerWithPlayer(std::shared_ptr<Player> player) {
        auto layer = std::make_shared<PlayerLayer>();
        layer->setPlayer(std::move(player));
        return layer;
    }

    const std::shared_ptr<Player>& player() const { return player_; }
    // Shares ownership, so the player lives at least as long as it is set here; null leaves the
    // layer without one.
    void setPlayer(std::shared_ptr<Player> player) { player_ = std::move(player); }
    const std::string& videoGravity() const { return videoGravity_; }
    void setVideoGravity(std::string gravity) { videoGravity_ = std::move(gravity); }

private:
    std::shared_ptr<Player> player_;
    // Applies until a caller sets another gravity.
    std::string videoGravity_ = kGravityResizeAspect;
};

}  // namespace pf
