// Headless pictures of the beat kit's UI pieces driven by scripted pointer events: a song list
// whose second row was tapped, a button held past its very long press, tabs switching pages, and a
// square pulsing with the tempo of a song. Writes <prefix>-list.png and <prefix>-pages.png:
//   jh_beatkit_screenshot /tmp/beatkit
#include "buildingblocks/beatkit/AudioBeatBasedColorChanger.h"
#include "buildingblocks/beatkit/AudioBeatBasedScaleChanger.h"
#include "buildingblocks/beatkit/AudioBeatDetector.h"
#include "buildingblocks/beatkit/BlinkingAnimation.h"
#include "buildingblocks/beatkit/EventCaptureButton.h"
#include "buildingblocks/beatkit/ListViewController.h"
#include "buildingblocks/beatkit/PageController.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <fmt/format.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::ui::RectTransform;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Pointer positions are this point plus the layout offsets of the target, so moving an element in
// Build means changing the matching sum in Run.
constexpr glm::vec2 kCentre{kWidth / 2.0f, kHeight / 2.0f};
const glm::vec4 kRow{0.22f, 0.27f, 0.45f, 1.0f};
const glm::vec4 kSelectedRow{0.98f, 0.62f, 0.18f, 1.0f};

// Creates a rounded, coloured child. Size and position are both vec2 and easy to swap: size comes
// first, and the position is relative to the parent, so offsets add up along the hierarchy.
GameObject& Element(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position, glm::vec4 color) {
    GameObject& object = GameObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Of(object);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    auto& image = object.AddComponent<engine::ui::ProceduralImage>();
    image.SetRadius(14.0f);
    image.SetColor(color);
    return object;
}

engine::ui::Text& Label(GameObject& parent, const std::string& text, float size, glm::vec2 box) {
    GameObject& object = GameObject::Create("Label", &parent);
    RectTransform::Of(object).SetSizeDelta(box);
    auto& label = object.AddComponent<engine::ui::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetAlignment(engine::ui::UiTextAlignment::Center);
    label.SetColor({1, 1, 1, 1});
    // Keeps the text from catching the pointer, so presses reach the button or list cell that it
    // lies on.
    label.SetRaycastTarget(false);
    return label;
}

// Rows of song names; the selected row turns orange.
class SongList : public Rhythm::ListViewController {
public:
    std::vector<std::string> songs;
    int NumOfCells() override { return static_cast<int>(songs.size()); }
    // Finishes a cell built from the template by placing and labelling it. Rows are 90 high and
    // 110 apart, so row 0 sits at y = 150, row 1 at 40 and row 3 at -180. A cell that could not be
    // created is passed on as null.
    Rhythm::ListCell* CreateCellForIndex(int index) override {
        Rhythm::ListCell* cell = CreateCell();
        if (!cell) return nullptr;
        RectTransform::Of(cell->gameObject()).SetAnchoredPosition({0.0f, 150.0f - 110.0f * index});
        Label(cell->gameObject(), songs[static_cast<size_t>(index)], 34.0f, {380.0f, 60.0f});
        return cell;
    }
    void OnDidCellSelect(Rhythm::ListCell*, bool) override {
        // Recolours every cell from its own selected state, ignoring the arguments, so the row
        // that lost the selection turns back as well. Null cells are skipped.
        for (const auto& cell : cells) {
            if (cell) cell->GetComponent<engine::ui::Image>()->SetColor(cell->IsSelected() ? kSelectedRow : kRow);
        }
    }
};

// Non-owning pointers that Build fills and Run uses. The button handlers keep the address of this
// struct, so it has to stay in place while the scene receives events.
struct Scene {
    engine::ui::EventSystem* events = nullptr;
    SongList* list = nullptr;
    Rhythm::EventCaptureButton* hold = nullptr;
    engine::ui::Text* holdLabel = nullptr;
};

// Lays out two pages of equal size and place, the tabs that swap them and the handlers. It only
// assembles: the list cells are made later by Run.
void Build(engine::Scene& scene, Scene& out) {
    out.events = &scene.CreateGameObject("EventSystem").AddComponent<engine::ui::EventSystem>();
    GameObject& canvas = scene.CreateGameObject("Canvas");
    canvas.AddComponent<engine::ui::Canvas>();
    GameObject& background = Element(canvas, "Background", {kWidth, kHeight}, {0, 0}, {0.08f, 0.10f, 0.20f, 1.0f});
    // Element rounds its corners, which would leave gaps at the edges of a background that fills
    // the whole picture.
    background.GetComponent<engine::ui::ProceduralImage>()->SetRadius(0.0f);

    GameObject& songsPage = Element(canvas, "SongsPage", {1200, 560}, {0, -60}, {0.12f, 0.15f, 0.30f, 1.0f});
    GameObject& beatPage = Element(canvas, "BeatPage", {1200, 560}, {0, -60}, {0.12f, 0.15f, 0.30f, 1.0f});

    GameObject& rows = GameObject::Create("Rows", &songsPage);
    RectTransform::Of(rows).SetSizeDelta({420, 500});
    RectTransform::Of(rows).SetAnchoredPosition({-300, 0});
    out.list = &songsPage.AddComponent<SongList>();
    out.list->listHolder = &rows;
    // Runs on the root of a new row. The image added here is the one SongList recolours on
    // selection, and the ListCell is what makes the root a cell.
    out.list->cellTemplate = {"Row", [](GameObject& root) {
                                  RectTransform::Of(root).SetSizeDelta({400, 90});
                                  auto& image = root.AddComponent<engine::ui::ProceduralImage>();
                                  image.SetRadius(18.0f);
                                  image.SetColor(kRow);
                                  root.AddComponent<Rhythm::ListCell>();
                              }};
    out.list->songs = {"Hop Along", "Jump Jive", "Skip Song", "Bunny Bounce"};

    GameObject& hold = Element(songsPage, "HoldButton", {360, 160}, {300, 60}, {0.20f, 0.62f, 0.45f, 1.0f});
    out.hold = &hold.AddComponent<Rhythm::EventCaptureButton>();
    out.holdLabel = &Label(hold, "Hold me", 36.0f, {340, 140});
    // The handlers run after Build has returned, so they hold the caller's struct and no local of
    // this function.
    Scene* state = &out;
    out.hold->SuperLongPressed.Add([state] {
        state->hold->GetComponent<engine::ui::Image>()->SetColor({0.85f, 0.25f, 0.45f, 1.0f});
        state->holdLabel->SetText("Long press!");
    });
    // A click replaces the label with the time held, to one decimal. Run therefore saves the list
    // picture while the button is still down, so that \"Long press!\" stays readable.
    out.hold->PointerClicked.Add([state](engine::ui::PointerEventData&, float seconds) {
        state->holdLabel->SetText(fmt::format("Held {:.1f} s", seconds));
    });
    GameObject& badge = Element(songsPage, "Badge", {360, 80}, {300, -140}, {0.98f, 0.85f, 0.25f, 1.0f});
    badge.AddComponent<engine::ui::CanvasGroup>();
    badge.AddComponent<Rhythm::BlinkingAnimation>();
    // Dark text replaces Label's white, which would be hard to read on the yellow badge.
    Label(badge, "New!", 34.0f, {340, 70}).SetColor({0.15f, 0.1f, 0.2f, 1.0f});

    auto& detector = beatPage.AddComponent<Rhythm::AudioBeatDetector>();
    // Beats come from the song's tempo and not from sound. At 120 beats per minute there is one
    // every 0.5 s, or every 30 frames at the frame time Run uses.
    detector.beatProviderType = Rhythm::AudioBeatDetector::BeatProviderType::MusicInfo;
    auto song = std::make_shared<Rhythm::MusicInfo>();
    song->musicName = "Hop Along";
    song->musicBpm = 120;
    detector.SetMusicInfo(song);
    GameObject& pulse = Element(beatPage, "Pulse", {220, 220}, {0, 0}, {0.3f, 0.3f, 0.6f, 1.0f});
    auto& colors = pulse.AddComponent<Rhythm::AudioBeatBasedColorChanger>();
    colors.audioBeatDetector = &detector;
    colors.beatColors = {{1.0f, 0.35f, 0.3f, 1.0f}, {0.3f, 0.9f, 0.5f, 1.0f}, {0.98f, 0.8f, 0.2f, 1.0f}};
    colors.restColor = {0.3f, 0.3f, 0.6f, 1.0f};
    colors.timeToBeat = 0.1f;
    colors.restSmoothTime = 4.0f;
    // Shares the detector and both timing values with the colour changer, so size and colour
    // change in step. Keep the two sets equal when tuning the pulse.
    auto& scale = pulse.AddComponent<Rhythm::AudioBeatBasedScaleChanger>();
    scale.audioBeatDetector = &detector;
    scale.beatScale = glm::vec3(1.4f);
    scale.timeToBeat = 0.1f;
    scale.restSmoothTime = 4.0f;

    // Both controllers sit outside the pages they switch, so hiding a page does not deactivate its
    // controller.
    auto& songsController = canvas.AddComponent<Rhythm::PageController>();
    songsController.pageRoot = &songsPage;
    auto& beatController = GameObject::Create("BeatPages", &canvas).AddComponent<Rhythm::PageController>();
    beatController.pageRoot = &beatPage;
    // The pages overlap, so just one may be active. The songs page is shown first, as the first
    // picture needs it.
    beatPage.SetActive(false);
    const char* names[] = {"Songs", "Beat"};
    for (int i = 0; i < 2; ++i) {
        // The tabs land at x = -150 and x = 150. Run clicks the second one at (150, 290) from the
        // centre.
        GameObject& tab = Element(canvas, names[i], {260, 80}, {-150.0f + 300.0f * i, 290}, {0.35f, 0.40f, 0.75f, 1.0f});
        Label(tab, names[i], 34.0f, {240, 70});
        // The index is captured by value because the loop variable is gone when the click arrives.
        // The controllers are components of scene objects, so references to them stay valid after
        // Build returns.
        tab.AddComponent<Rhythm::EventCaptureButton>().PointerClicked.Add(
            [&songsController, &beatController, i](engine::ui::PointerEventData&, float) {
                (i == 0 ? songsController : beatController).GoActive();
                (i == 0 ? beatController : songsController).GoInactive();
            });
    }
}

// Plays the scripted input and saves a picture at two moments. Failure to load the scene or to
// write a picture is thrown and reported by main.
int Run(const std::string& prefix) {
    engine::EngineSettings settings;
    // Time advances by the frames requested below and not by the real clock, so the pictures do
    // not depend on the speed of the machine.
    settings.manualClock = true;
    engine::Engine engine(settings);
    engine::WindowSettings window;
    window.width = kWidth;
    window.height = kHeight;
    window.headless = true;
    window.vsync = false;
    engine::RenderSystem render(engine, window);
    engine::ui::UiSystem::SetScreenSize({kWidth, kHeight});

    Scene scene;
    engine::SceneManager::RegisterScene("BeatKitScreenshot", [&](engine::Scene& s) { Build(s, scene); });
    engine::SceneLoadOperation load = engine.scenes().LoadScene("BeatKitScreenshot");
    load.WaitForCompletion();
    // The list pointer is checked too, since it is set only if Build has run.
    if (!load.scene() || !scene.list) throw std::runtime_error("the screenshot scene did not load: " + load.error());
    constexpr double kFrame = 1.0 / 60.0;
    // The cells must exist before one can be selected. Starting with row 0 selected lets the later
    // tap on row 1 show the selection moving.
    scene.list->RecreateAllCells();
    scene.list->SelectIndex(0);
    engine.RunFrames(2, kFrame);

    // Tap the second row, then hold the button for 3.2 s.
    scene.events->InjectClick(kCentre + glm::vec2(-300, -60 + 150 - 110));
    engine.RunFrames(2, kFrame);
    // The page's offset of -60 and the button's 60 cancel out, so the button lies level with the
    // centre.
    const glm::vec2 button = kCentre + glm::vec2(300, 0);
    scene.events->InjectPointer(button, true);
    // 192 frames at 1/60 s make 3.2 s of holding. One more frame runs before the picture is taken.
    engine.RunFrames(192, kFrame);
    engine.RunFrames(1, kFrame);
    const std::string list = prefix + "-list.png";
    if (!render.SaveScreenshot(list)) throw std::runtime_error("could not write " + list);

    // Release, open the beat page by its tab and catch the square mid-pulse.
    scene.events->InjectPointer(button, false);
    engine.RunFrames(2, kFrame);
    scene.events->InjectClick(kCentre + glm::vec2(150, 290));
    // 35 frames are about 0.58 s, longer than the 0.5 s between beats, so a beat falls within this
    // stretch.
    engine.RunFrames(35, kFrame);
    const std::string pages = prefix + "-pages.png";
    if (!render.SaveScreenshot(pages)) throw std::runtime_error("could not write " + pages);
    std::cout << list << "\n" << pages << "\n";
    return 0;
}

}  // namespace

// Exits with 0 on success, 1 when an exception was reported and 2 for a wrong argument count.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: jh_beatkit_screenshot <output prefix>\n";
        return 2;
    }
    try {
        return Run(argv[1]);
    } catch (const std::exception& error) {
        std::cerr << "jh_beatkit_screenshot: " << error.what() << "\n";
        return 1;
    }
}
