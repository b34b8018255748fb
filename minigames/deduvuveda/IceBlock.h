#pragma once

#include "gameruntime/definitions/CustomLabel.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reactive/Event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class GameObject;
class ParticleSystem;
class Sprite;
class SpriteRenderer;
class TextRenderer;
}  // namespace engine

namespace Fizzmoor::RezOzovida {

struct RezOzovidaGameConfig;

// One ice block: it takes damage from its own player's picks by the impulse of each contact,
// shows a picture by damage and reports every counted hit. Main thread.
class IceBlock : public engine::Component {
public:
    enum class State : int32_t {
        Disabled = 0,  // ignores contacts (while being placed, and after the game)
        Normal = 1,
    };

    int32_t playerIndex = 0;  // owner, set at activation
    Fizzmoor::Common::CustomLabel::Key playerKey = Fizzmoor::Common::CustomLabel::Key::Player1;  // a pick must carry it
    engine::Ref<engine::TextRenderer> label;     // optional: remaining hit points
    engine::Ref<engine::SpriteRenderer> iceImage;  // the current picture
    engine::Ref<engine::ParticleSystem> hitEffect;  // optional: played on every counted hit
    std::shared_ptr<const RezOzovidaGameConfig> config;  // the damage thresholds
    std::vector<std::shared_ptr<engine::Sprite>> iceImages;  // pictures by damage, set by the rule
    int32_t maxHitPoints = 5;
    // (damage, player index, the block's object, remaining hit points), after each counted hit.
    engine::Event<int, int, engine::GameObject*, int> targetHitObserver;
    bool isActive = true;  // false once the block is being removed

    int32_t hitPoints() const { return hitPoints_; }
    State state() const { return state_; }

    void OnContactBegan2D(const engine::Collision2D& collision) override;

    // Scores the contact by its first point's normal impulse: above the high threshold 2, above the
    // low one 1, else nothing (both tests strict). The damage is capped by the hit points left.
    void HandleTargetHit(const engine::Collision2D& collision);
    // Takes `amount` hit points off, updates the label and the picture; returns what is left.
    int32_t DecrementHitPoints(int32_t amount);
    // The picture for the hit points left: index (1 - (hitPoints - 1) / maxHitPoints) x (n - 1),
    // rounded half to even; an index past the list keeps the current picture.
    void UpdateIceImage();

    void SetState(State state) { state_ = state; }
    // maxHitPoints and hitPoints both become `hp`.
    void SetHitPoints(int32_t hp);
    void SetImages(std::vector<std::shared_ptr<engine::Sprite>> images);
    // Leaves the game: isActive false, then the object is destroyed (at the end of the frame).
    void RemoveTarget();
    void DestroyObject();

    // The picture index UpdateIceImage would choose, or -1 when it would keep the current one.
    static int ImageIndexFor(int32_t hitPoints, int32_t maxHitPoints, int imageCount);

private:
    int32_t hitPoints_ = 5;
    State state_ = State::Disabled;
};

}  // namespace Fizzmoor::RezOzovida
