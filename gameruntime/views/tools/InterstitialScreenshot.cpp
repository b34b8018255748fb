// Headless picture of the end-of-game interstitial clearing the field: two rows of blocks in the
// players' colours, cleared player one left to right, then player two right to left; the picture
// is taken mid-clear. Usage: jh_interstitial_screenshot OUT.png [SECONDS]
#include "gameruntime/definitions/ObjectLabel.h"
#include "gameruntime/scores/Destructible.h"
#include "gameruntime/scores/PointsScore.h"
#include "gameruntime/views/MinigameEndInterstitialPhase.h"

#include "engine/anim/Feedback.h"
#include "engine/anim/FeedbackPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using Fizzmoor::Common::Destructible;
using Fizzmoor::Common::MinigameEndInterstitialPhase;
using Fizzmoor::Common::ObjectLabel;
using Fizzmoor::Common::PointsScore;

// The camera in Build sits at half this height and takes the same half as its orthographic size,
// so y runs from 0 at the bottom edge to 10.8 at the top. At 1280 by 720 the view is 19.2 units
// wide, x from -9.6 to 9.6.
constexpr float kWorldHeight = 10.8f;

// Flashes the block white, holds, then removes it: the block's destroy effect.
class FlashAndRemove : public engine::Feedback {
public:
    // Only the reported length lasts 0.25 s: the colour and scale below change at once when the
    // effect is played, and nothing here puts them back.
    float FeedbackDuration() const override { return 0.25f; }
    // The owner is the "Effect" child that Block creates, so its parent is the block to be
    // changed. An effect object made without a parent leaves the pointer null and the feedback
    // does nothing.
    void CustomInitialization(engine::GameObject& owner) override { block_ = owner.transform().parent(); }
    void CustomPlayFeedback(const glm::vec3&, float) override {
        if (!block_) return;
        if (auto* shape = block_->gameObject().GetComponent<engine::ShapeRenderer>()) shape->color = engine::Color::White();
        // The 1.2 unit square grows to 1.5, which still fits the 1.7 column spacing, so a flashing
        // block does not cover its neighbours.
        block_->SetLocalScale({1.25f, 1.25f, 1.0f});
    }

private:
    engine::Transform* block_ = nullptr;
};

// Switches the block off instead of destroying it, so the object stays in the scene and the
// pointers to it and its effect remain usable while the clear goes on.
class Remove : public engine::Feedback {
public:
    void CustomInitialization(engine::GameObject& owner) override { block_ = owner.transform().parent(); }
    void CustomPlayFeedback(const glm::vec3&, float) override {
        if (block_) block_->gameObject().SetActive(false);
    }

private:
    engine::Transform* block_ = nullptr;
};

// Builds one clearable block: the visible square, the labels it is selected by, and a child object
// whose feedback player serves as the destroy effect. The alpha of the colour passed in is ignored
// and set to 1.
void Block(engine::Scene& scene, float x, float y, ObjectLabel::Key player, glm::vec4 colour) {
    engine::GameObject& block = scene.CreateGameObject("Block");
    block.transform().SetPosition({x, y, 0.0f});
    auto& shape = block.AddComponent<engine::ShapeRenderer>();
    shape.size = {1.2f, 1.2f};
    shape.color = engine::Color(colour.r, colour.g, colour.b, 1.0f);
    // Destructor is the label that Build puts in the phase's objectsToDestroyAnd; the player label
    // tells the two sides apart.
    block.AddComponent<ObjectLabel>().labels = {player, ObjectLabel::Key::Destructor};
    auto& destructible = block.AddComponent<Destructible>();
    engine::GameObject& effect = scene.CreateGameObject("Effect", &block);
    auto& effects = effect.AddComponent<engine::FeedbackPlayer>();
    // The flash has to come before the removal: a block switched off first would have nothing left
    // to flash.
    effects.AddFeedback<FlashAndRemove>();
    effects.AddFeedback<Remove>();
    destructible.onDestroy = &effects;
}

// The phase pointer is assigned only near the end, so main can take a null one as a sign that the
// scene was not fully built.
void Build(engine::Scene& scene, MinigameEndInterstitialPhase*& phase) {
    engine::GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject.transform().SetPosition({0.0f, kWorldHeight / 2.0f, -10.0f});
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = kWorldHeight / 2.0f;
    camera.backgroundColor = engine::Color(0.10f, 0.12f, 0.20f, 1.0f);

    engine::GameObject& divider = scene.CreateGameObject("Divider");
    // At z 1 the line lies behind the blocks at z 0, as seen from the camera at z -10.
    divider.transform().SetPosition({0.0f, kWorldHeight / 2.0f, 1.0f});
    auto& line = divider.AddComponent<engine::ShapeRenderer>();
    line.size = {0.06f, kWorldHeight};
    line.color = engine::Color(1.0f, 1.0f, 1.0f, 0.4f);

    for (int row = 0; row < 3; ++row) {
        const float y = 2.5f + 2.0f * static_cast<float>(row);
        for (int i = 0; i < 5; ++i) {
            // Offsets are 1.2, 2.9, 4.6, 6.3 and 8.0, mirrored about x 0, on rows at y 2.5, 4.5
            // and 6.5. The outermost block ends at 8.6, or 8.75 while enlarged, inside the 9.6
            // edge.
            const float offset = 1.2f + 1.7f * static_cast<float>(i);
            Block(scene, -offset, y, ObjectLabel::Key::PlayerOne, PointsScore::kPlayer1Color);
            Block(scene, offset, y, ObjectLabel::Key::PlayerTwo, PointsScore::kPlayer2Color);
        }
    }
    phase = &scene.CreateGameObject("EndPhase").AddComponent<MinigameEndInterstitialPhase>();
    phase->phaseAction = MinigameEndInterstitialPhase::PhaseAction::DestroySequential;
    phase->objectsToDestroyAnd = {ObjectLabel::Key::Destructor};
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 2) throw std::runtime_error("usage: jh_interstitial_screenshot OUT.png [SECONDS]");
        const std::string out = argv[1];
        // Text that is not a number makes stod throw, which ends in the catch block below like any
        // other failure.
        const double seconds = argc > 2 ? std::stod(argv[2]) : 1.9;
        engine::EngineSettings settings;
        // With a manual clock, time moves by the step given to RunFrames, so the moment in the
        // picture does not depend on how fast the machine renders.
        settings.manualClock = true;
        engine::Engine engine(settings);
        engine::WindowSettings window;
        window.width = 1280;
        window.height = 720;
        window.headless = true;
        window.vsync = false;
        engine::RenderSystem render(engine, window);
        MinigameEndInterstitialPhase* phase = nullptr;
        // The builder captures phase by reference, so the load has to complete while this variable
        // is alive; the wait below sees to that.
        engine::SceneManager::RegisterScene("InterstitialScreenshot", [&](engine::Scene& scene) { Build(scene, phase); });
        engine::SceneLoadOperation load = engine.scenes().LoadScene("InterstitialScreenshot");
        load.WaitForCompletion();
        if (!load.scene() || !phase) throw std::runtime_error("the screenshot scene did not load: " + load.error());
        const double frameTime = 1.0 / 30.0;
        // One frame passes before the phase starts, so it begins on a scene that has already been
        // updated once.
        engine.RunFrames(1, frameTime);
        // The phase is started and not waited for; the frames run below carry it forward to the
        // moment of the picture.
        phase->PerformPhase(nullptr).Forget("jh_interstitial_screenshot");
        // The default 1.9 s gives 57 frames of 1/30 s. Zero or negative seconds still run one
        // frame.
        const int frames = std::max(1, static_cast<int>(std::lround(seconds / frameTime)));
        engine.RunFrames(frames, frameTime);
        if (!render.SaveScreenshot(out)) throw std::runtime_error("could not write " + out);
        std::cout << out << ": the interstitial " << seconds << " s into its clear\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "jh_interstitial_screenshot: " << error.what() << "\n";
        return 1;
    }
}
