#pragma once

#include "bodytracking/detection/DetectionInputSetup.h"
#include "minigames/spells/ShapePathConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace Fizzmoor::Spells {

struct SpellsSceneSettings {
    // With no pose or video file and no camera, the bundled recording of two players tracing.
    Lumo::DetectionInputOptions input;
    std::optional<uint32_t> randomSeed;
    bool withSetupScreen = true;
};

// The spells game's scene, registered under its scene name "Spells".
//
// Each player holds a magic wand in their outer hand (the body's right hand for the player on the
// left, the left hand on the right). Every five seconds a new spell shape lights up beside each
// player, both players getting the same shape; touching it with the wand starts the trace, and the
// wand's trail is followed round it. A shape ends when the trail covered nearly all of it, came
// back to where it started, or after 4.5 s; it scores its trace score (0..100) for its player, and
// a good trace (75 and up) casts the spell with a burst of sparkles. The core's timer ends the game.
class SpellsScene {
public:
    static constexpr const char* kSceneName = "Spells";
    static constexpr const char* kShortRuleKey = "minigame_short_rule_spells";
    // The shapes' centres, each side of the middle.
    static constexpr float kShapeX = 5.6f;
    static constexpr float kShapeY = 6.4f;
    static constexpr float kRoundSeconds = 5.0f;
    static constexpr float kShapeLifetime = 4.5f;
    static constexpr float kNodeRadius = 0.14f;
    static constexpr float kTrailWidth = 0.5f;
    // The layer named "Game" when no layer has that name yet, and the wands' own layer.
    static constexpr int kNodeLayer = 20;
    static constexpr int kWandLayer = 21;

    // The spell shapes in the order they appear, about their centre; every one starts at its top.
    static const std::vector<ShapePathConfig>& Shapes();

    static void Register(SpellsSceneSettings settings = {});
    static void Build(engine::Scene& scene, const SpellsSceneSettings& settings);
    static std::string RecordingPath();
};

void RegisterSpellsScene(Lumo::DetectionInputOptions input = {});

}  // namespace Fizzmoor::Spells
