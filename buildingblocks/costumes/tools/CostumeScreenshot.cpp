// Headless pictures of costume pieces on recorded players, and of the pose visualizer's stick
// figure beside a player:
//   jh_costume_screenshot --poses assets/poses/two-players-raising-hands.json --seconds 1.5
//                         --out /tmp/costumes.png [--visualizer-out /tmp/visualizer.png]
// The recording is played frame by frame into the detection manager's pose event; the players are
// drawn as skeletons so the pieces can be seen sitting on their body points.
#include "buildingblocks/costumes/CostumeArt.h"
#include "buildingblocks/costumes/CostumeComponent.h"
#include "buildingblocks/followers/PointExtension.h"
#include "buildingblocks/posecompare/PoseComparison.h"
#include "buildingblocks/posecompare/PoseVisualizer.h"

#include "bodytracking/detection/CvDetectionManager.h"
#include "bodytracking/detection/PoseRecording.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ShapeRenderer.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/RectTransform.h"
#include "gameruntime/camerainput/ARInputConfig.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Fizzmoor::Common;
using engine::GameObject;
using Part = CostumeComponent::Part;

// The camera, the picture rectangle and the skeleton conversion all use this height, which is what
// makes pieces and skeletons land on the same points. With the 16:9 window the visible width is
// 19.2.
constexpr float kWorldHeight = 10.8f;

// The poses and out paths are required; an empty visualizerOut means that the second picture is
// not drawn.
struct Options {
    std::string poses;
    std::string out;
    std::string visualizerOut;
    double seconds = 1.5;
};

// Reads the arguments as pairs of option and value. A repeated option keeps its last value, and
// any problem is thrown for main to print.
Options ParseOptions(int argc, char** argv) {
    Options options;
    const char* usage =
        "usage: jh_costume_screenshot --poses FILE.json --out FILE.png [--visualizer-out FILE.png] [--seconds S]";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Checked before the option's name, so a trailing option without a value gives the usage
        // text and argv is not read past its end.
        if (i + 1 >= argc) throw std::invalid_argument(usage);
        const std::string value = argv[++i];
        if (arg == "--poses") options.poses = value;
        else if (arg == "--out") options.out = value;
        else if (arg == "--visualizer-out") options.visualizerOut = value;
        else if (arg == "--seconds") options.seconds = std::stod(value);
        else throw std::invalid_argument(usage);
    }
    if (options.poses.empty() || options.out.empty()) throw std::invalid_argument(usage);
    return options;
}

// Draws one player's pose as grey bones and joints, each frame from the latest detection.
class SkeletonDrawing {
public:
    // Creates the full set of bones and joints once; Show then only moves and toggles them. The
    // position in each vector is the bone or node index, so the creation order matters. The
    // objects belong to the scene under parent, and the stored pointers are valid only while that
    // scene lives.
    SkeletonDrawing(GameObject& parent, int slot) : slot_(slot) {
        for (int i = 0; i < PoseVisualizer::kBoneCount; ++i) {
            GameObject& bone = GameObject::Create("Bone", &parent);
            engine::LineRenderer& line = bone.AddComponent<engine::LineRenderer>();
            line.SetWidth(0.12f);
            line.startColor = line.endColor = engine::Color(0.82f, 0.84f, 0.88f, 1.0f);
            line.sortingOrder = 10;
            bones_.push_back(&line);
        }
        for (int i = 0; i < 18; ++i) {
            GameObject& joint = GameObject::Create("Joint", &parent);
            engine::ShapeRenderer& dot = joint.AddComponent<engine::ShapeRenderer>();
            dot.shape = engine::ShapeKind::Circle;
            dot.radius = 0.09f;
            dot.color = engine::Color(1.0f, 1.0f, 1.0f, 1.0f);
            // One above the bones, so the dots are drawn over the line ends.
            dot.sortingOrder = 11;
            joints_.push_back(&joint);
        }
    }
    // Takes the whole state from this one detection: a missing player hides everything, and
    // nothing is carried over from the previous frame.
    void Show(const Lumo::PoseDetection& detection) {
        std::shared_ptr<Lumo::PlayerPose> player = detection.GetPlayerPose(slot_);
        for (size_t i = 0; i < joints_.size(); ++i) {
            const bool seen = player && player->pose && player->pose->nodes[i]->isDetected;
            joints_[i]->SetActive(seen);
            if (seen) joints_[i]->transform().SetPosition(World(*player->pose->nodes[i], detection.frameSize));
        }
        for (size_t b = 0; b < bones_.size(); ++b) {
            const auto& nodes = PoseVisualizer::BoneNodes()[b];
            // A bone needs both of its ends; with one end undetected the line would run to a
            // position that was not measured in this frame.
            const bool seen = player && player->pose && player->pose->nodes[static_cast<size_t>(nodes[0])]->isDetected &&
                              player->pose->nodes[static_cast<size_t>(nodes[1])]->isDetected;
            bones_[b]->gameObject().SetActive(seen);
            if (seen) {
                bones_[b]->SetPositions({World(*player->pose->nodes[static_cast<size_t>(nodes[0])], detection.frameSize),
                                         World(*player->pose->nodes[static_cast<size_t>(nodes[1])], detection.frameSize)});
            }
        }
    }

private:
    static glm::vec3 World(const Lumo::PoseNode& node, glm::vec2 frameSize) {
        return PointExtension::ConvertPoseNodePointToWorldSpace(node.ToPoint(), frameSize, kWorldHeight);
    }
    int slot_;
    std::vector<engine::LineRenderer*> bones_;
    std::vector<GameObject*> joints_;
};

// Filled by BuildStage and used by Render. The raw pointers refer to objects owned by the scene,
// while the skeleton helpers are owned here. A null visualizer or score marks the plain costume
// picture.
struct Stage {
    Lumo::CvDetectionManager* manager = nullptr;
    std::vector<std::unique_ptr<SkeletonDrawing>> skeletons;
    PoseVisualizer* visualizer = nullptr;
    engine::TextRenderer* score = nullptr;
};

// Runs as the builder of the registered scene, so everything here exists before the first frame is
// stepped. The camera, tracking input and centre line are common to both pictures; after that the
// function builds either two dressed players or one player with the visualizer panel.
void BuildStage(engine::Scene& scene, Stage& stage, bool withVisualizer) {
    GameObject& cameraObject = scene.CreateGameObject("Main Camera");
    // Centred at half the height with an orthographic size of half the height, the view covers y
    // from 0 to 10.8, matching world positions whose zero is at the picture's bottom edge.
    cameraObject.transform().SetPosition({0.0f, kWorldHeight / 2.0f, -10.0f});
    engine::Camera& camera = cameraObject.AddComponent<engine::Camera>();
    camera.orthographic = true;
    camera.orthographicSize = kWorldHeight / 2.0f;
    camera.backgroundColor = engine::Color(0.10f, 0.12f, 0.20f, 1.0f);

    GameObject& tracking = scene.CreateGameObject("CvDetectionManager");
    tracking.SetActive(false);  // no camera: the recording is raised on its pose event
    stage.manager = &tracking.AddComponent<Lumo::CvDetectionManager>();
    GameObject& picture = scene.CreateGameObject("VideoInput");
    engine::ui::RectTransform::Of(picture).SetSizeDelta({19.2f, kWorldHeight});
    // Costume pieces find the detection manager and the picture through this component; without it
    // they log an error and stay inert.
    ARInputConfig& input = scene.CreateGameObject("ARInput").AddComponent<ARInputConfig>();
    input.detectionManager = stage.manager;
    input.videoInputRect = &engine::ui::RectTransform::Of(picture);

    GameObject& divider = scene.CreateGameObject("CentreLine");
    divider.transform().SetPosition({0.0f, kWorldHeight / 2.0f, 0.0f});
    engine::ShapeRenderer& line = divider.AddComponent<engine::ShapeRenderer>();
    line.size = {0.04f, kWorldHeight};
    line.color = engine::Color(1.0f, 1.0f, 1.0f, 0.25f);

    GameObject& players = scene.CreateGameObject("Players");
    stage.skeletons.push_back(std::make_unique<SkeletonDrawing>(players, 0));
    if (!withVisualizer) {
        stage.skeletons.push_back(std::make_unique<SkeletonDrawing>(players, 1));
        // The two lists together show all eleven parts that CostumePartExtensions::RequiredNodes
        // handles. Nose and gloves appear on both players, so a mirrored and an unmirrored nose
        // can be compared.
        for (Part part : {Part::Hat, Part::Nose, Part::LeftHandGlove, Part::RightHandGlove, Part::Chest,
                          Part::LeftKneePad, Part::RightKneePad}) {
            CostumeArt::Build(&players, part, Agent::PlayerOne);
        }
        for (Part part : {Part::Goggles, Part::Nose, Part::LeftShoulderPad, Part::RightShoulderPad, Part::Hips,
                          Part::LeftHandGlove, Part::RightHandGlove}) {
            CostumeArt::Build(&players, part, Agent::PlayerTwo);
        }
        // Leaves visualizer and score null, which Render checks before using them.
        return;
    }
    CostumeArt::Build(&players, Part::Hat, Agent::PlayerOne);

    // The visualizer's panel on player two's half: the player's pose as the comparison rebuilt it.
    GameObject& panel = scene.CreateGameObject("PosePanel");
    // The middle of the right half, which spans x 0 to 9.6. The 7 by 9 background then covers x
    // 1.3 to 8.3 and y 0.9 to 9.9.
    panel.transform().SetPosition({4.8f, kWorldHeight / 2.0f, 0.0f});
    engine::ShapeRenderer& background = panel.AddComponent<engine::ShapeRenderer>();
    background.size = {7.0f, 9.0f};
    background.color = engine::Color(0.05f, 0.06f, 0.10f, 0.9f);
    GameObject& figure = GameObject::Create("PoseVisualizer", &panel);
    engine::ui::RectTransform::Of(figure).SetSizeDelta({6.4f, 7.6f});
    // Lowered so that the figure's area ends at 3.4 above the panel's centre, leaving room for the
    // score label at 4.0 below the panel's upper edge at 4.5.
    figure.transform().SetLocalPosition({0.0f, -0.4f, 0.0f});
    stage.visualizer = &figure.AddComponent<PoseVisualizer>();
    stage.visualizer->invertY = true;  // rebuilt positions are pixel offsets, y down
    // Pointers to the visualizer's seventeen bone references, so that one loop can create and
    // assign identical renderers. A reference left out of this list would get no line to draw
    // with.
    engine::Ref<engine::LineRenderer>* fields[] = {
        &stage.visualizer->chestToNose, &stage.visualizer->noseToLeftEye, &stage.visualizer->noseToRightEye,
        &stage.visualizer->leftEyeToLeftEar, &stage.visualizer->rightEyeToRightEar,
        &stage.visualizer->chestToLeftShoulder, &stage.visualizer->leftShoulderToLeftElbow,
        &stage.visualizer->leftElbowToLeftWrist, &stage.visualizer->chestToRightShoulder,
        &stage.visualizer->rightShoulderToRightElbow, &stage.visualizer->rightElbowToRightWrist,
        &stage.visualizer->chestToLeftHip, &stage.visualizer->leftHipToLeftKnee, &stage.visualizer->leftKneeToLeftAnkle,
        &stage.visualizer->chestToRightHip, &stage.visualizer->rightHipToRightKnee,
        &stage.visualizer->rightKneeToRightAnkle};
    for (engine::Ref<engine::LineRenderer>* field : fields) {
        GameObject& bone = GameObject::Create("Bone", &figure);
        engine::LineRenderer& renderer = bone.AddComponent<engine::LineRenderer>();
        renderer.SetWidth(0.22f);
        // Above the player's skeleton at 10 and 11, and below the score text at 31.
        renderer.sortingOrder = 30;
        *field = &renderer;
    }
    GameObject& label = GameObject::Create("Score", &panel);
    label.transform().SetLocalPosition({0.0f, 4.0f, 0.0f});
    stage.score = &label.AddComponent<engine::TextRenderer>();
    stage.score->style.fontSize = 40;
    stage.score->style.alignment = engine::TextAlignment::Center;
    stage.score->pixelsPerUnit = 100.0f;
    stage.score->sortingOrder = 31;
}

// The raised-hands reference of the visualizer's comparison: arms straight up.
PoseComparison::NodePositions ArmsUp() {
    // Pixel offsets with y pointing down, one row per pose node index. The right wrist in row 4 is
    // at y -34 and the nose in row 0 at -14, so the hand is above the head.
    const float pixels[18][2] = {{0, -14}, {0, 0}, {-11, 1}, {-13, -17}, {-14, -34}, {11, 1}, {13, -17}, {14, -34}, {-7, 33},
                                 {-9, 60}, {-8, 86}, {7, 33}, {9, 60}, {8, 86}, {-2, -17}, {2, -17}, {-7, -14}, {6, -14}};
    PoseComparison::NodePositions positions;
    // Shifts every node by the same amount, which keeps the shape and makes all coordinates
    // positive: the offset (-14, -34) becomes (86, 66).
    for (size_t i = 0; i < 18; ++i) positions[i] = {pixels[i][0] + 100.0f, pixels[i][1] + 100.0f};
    return positions;
}

// Makes one picture from start to end with its own recording, engine and scene, so the two calls
// from main share no state through local objects. The recording is loaded first, and a bad file
// fails before any window is created.
void Render(const Options& options, const std::string& out, bool withVisualizer) {
    const Lumo::PoseRecording recording = Lumo::PoseRecording::Load(options.poses);
    // The playback loop takes the frame index modulo the frame count, so an empty recording would
    // divide by zero.
    if (recording.frames.empty()) throw std::runtime_error("the recording " + options.poses + " has no frames");

    engine::EngineSettings settings;
    // Time advances only through the RunFrames calls below, so the pictures do not depend on how
    // fast the machine runs.
    settings.manualClock = true;
    engine::Engine engine(settings);
    engine::WindowSettings window;
    window.width = 1280;
    window.height = 720;
    window.headless = true;
    window.vsync = false;
    engine::RenderSystem render(engine, window);

    Stage stage;
    const std::string sceneName = withVisualizer ? "PoseVisualizerScreenshot" : "CostumeScreenshot";
    // The builder captures stage and withVisualizer by reference, so the scene has to be loaded
    // before this function returns. Each kind of picture registers under its own name.
    engine::SceneManager::RegisterScene(sceneName, [&](engine::Scene& scene) { BuildStage(scene, stage, withVisualizer); });
    engine::SceneLoadOperation load = engine.scenes().LoadScene(sceneName);
    load.WaitForCompletion();
    // A null manager shows that the builder did not get far enough, even if a scene object exists.
    if (!load.scene() || !stage.manager) throw std::runtime_error("the screenshot scene did not load: " + load.error());

    PoseComparison comparison;
    comparison.RegisterTarget(ArmsUp());
    const double frameTime = 1.0 / 30.0;
    // Rounding keeps 1.5 s at 45 frames even if the division lands slightly below; zero or
    // negative seconds still play one frame.
    const int frames = std::max(1, static_cast<int>(std::lround(options.seconds / frameTime)));
    double matched = 0.0;
    // The pieces, the skeletons and the visualizer all receive the same detection before the
    // engine steps, so each frame shows a single moment of the recording.
    for (int i = 0; i < frames; ++i) {
        std::shared_ptr<Lumo::PoseDetection> detection =
            recording.MakeDetection(static_cast<size_t>(i) % recording.frames.size(), i * frameTime);
        stage.manager->capturePoseDetection.Invoke(detection);
        for (const auto& skeleton : stage.skeletons) skeleton->Show(*detection);
        if (stage.visualizer) {
            if (std::shared_ptr<Lumo::PlayerPose> player = detection->GetPlayerPose(0); player && player->pose) {
                // The candidate has to be set first, because the positions and the score read
                // below are those of the latest comparison. In a frame without the player this
                // block is skipped, and the figure and the score keep their last values.
                comparison.SetCandidate(*player->pose);
                std::array<float, 18> confidences;
                for (size_t n = 0; n < 18; ++n) confidences[n] = player->pose->nodes[n]->confidence;
                stage.visualizer->SetPose(confidences, comparison.matchingNodePositions());
                matched = comparison.overallScore();
            }
        }
        engine.RunFrames(1, frameTime);
    }
    if (stage.score) stage.score->text = fmt::format("Arms up: {:.0f}%", matched);
    // The score text is set after the playback, so one more frame is needed before it can appear
    // in the screenshot.
    engine.RunFrames(1, frameTime);
    if (!render.SaveScreenshot(out)) throw std::runtime_error("could not write " + out);
    std::cout << out << ": " << frames << " frames of " << options.poses << "\n";
}

}  // namespace

// The costume picture is written before the visualizer picture starts, so a failure in the second
// leaves the first file in place. Every standard exception ends as one line on the error stream
// and exit code 1.
int main(int argc, char** argv) {
    try {
        const Options options = ParseOptions(argc, argv);
        Render(options, options.out, false);
        if (!options.visualizerOut.empty()) Render(options, options.visualizerOut, true);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "jh_costume_screenshot: " << error.what() << "\n";
        return 1;
    }
}
