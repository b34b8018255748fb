/*
 * Builds the admin screen's object tree: small helpers make the widgets, and one builder places
 * them at fixed offsets from the centre, stores them in the view's fields and wires their events.
 * Input travels from a widget to a view method; rows travel the other way, as a table pulls them
 * from the view through its row source. The view component has to exist before any widget is
 * wired, because the callbacks capture a Ref to it and test that Ref when they run. Callers
 * receive only a prefab that refers to the builder.
 */
#include "tools/admin/AdminUIViewTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "engine/render/UiRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ProceduralImage.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/screens/ScreenTemplateKit.h"
#include "foundation/ui/LoadingIndicator.h"
#include "gameruntime/views/SessionVideoView.h"
#include "tools/admin/AdminUIView.h"
#include "tools/admin/SessionThumbnailCell.h"

namespace Fizzmoor::Common {

namespace {

using engine::GameObject;
using Kit = ScreenTemplateKit;
using engine::ui::UiTextAlignment;

constexpr glm::vec4 kBackground{0.12f, 0.13f, 0.17f, 1.0f};
constexpr glm::vec4 kField{0.22f, 0.23f, 0.30f, 1.0f};
// Text size of dropdowns, fields and buttons; the tables and the log use 13 to fit more in.
constexpr float kSmall = 15.0f;

// The caption is 16 units narrower than the box and centred in it, which leaves 8 units free at
// either side. Options and the change handler are left to the caller.
engine::ui::Dropdown& MakeDropdown(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& object = Kit::Element(parent, name, size, position);
    object.AddComponent<engine::ui::ProceduralImage>().SetColor(kField);
    auto& dropdown = object.AddComponent<engine::ui::Dropdown>();
    dropdown.SetCaptionText(&Kit::Label(object, "Label", {size.x - 16.0f, size.y}, {0.0f, 0.0f}, kSmall, UiTextAlignment::Left));
    dropdown.SetItemHeight(24.0f);
    return dropdown;
}

// Text and placeholder get the same box, font size and alignment, so the hint stands exactly where
// the typed text will appear. Change them together.
engine::ui::InputField& MakeField(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position,
                                  const std::string& hint, UiTextAlignment alignment) {
    GameObject& object = Kit::Element(parent, name, size, position);
    object.AddComponent<engine::ui::Image>().SetColor(kField);
    auto& field = object.AddComponent<engine::ui::InputField>();
    field.SetTextComponent(&Kit::Label(object, "Text", {size.x - 16.0f, size.y - 8.0f}, {0.0f, 0.0f}, kSmall, alignment));
    engine::ui::Text& placeholder = Kit::Label(object, "Placeholder", {size.x - 16.0f, size.y - 8.0f}, {0.0f, 0.0f}, kSmall, alignment);
    placeholder.SetText(hint);
    placeholder.SetColor({1.0f, 1.0f, 1.0f, 0.45f});
    field.SetPlaceholder(&placeholder);
    return field;
}

engine::ui::Button& MakeButton(GameObject& parent, const std::string& name, const std::string& text, glm::vec2 size,
                               glm::vec2 position, glm::vec4 color = Kit::kQuietButton) {
    engine::ui::Button& button = Kit::KeyButton(parent, name, "", size, position, color, text);
    // The button helper takes no font size, so the labels it created are resized afterwards.
    for (engine::ui::Text* label : button.gameObject().GetComponentsInChildren<engine::ui::Text>(true)) label->SetFontSize(kSmall);
    return button;
}

// The wrapper gets its table here but not its row source; the builder must bind one before the
// table has rows to show. It starts hidden because all four tables occupy the same place and the
// view shows one at a time.
AdminTableView& MakeTable(GameObject& parent, const std::string& name, const engine::ui::TableRowType& type,
                          const std::vector<std::string>& columns) {
    GameObject& object = Kit::Element(parent, name, {770.0f, 520.0f}, {0.0f, 0.0f});
    object.AddComponent<engine::ui::ProceduralImage>().SetColor(Kit::kPanel);
    auto& table = object.AddComponent<engine::ui::TableView>();
    table.SetRowType(type);
    table.SetColumns(columns);
    table.SetFontSize(13.0f);
    table.SetRowHeight(26.0f);
    auto& wrapper = object.AddComponent<AdminTableView>();
    wrapper.table = &table;
    object.SetActive(false);
    return wrapper;
}

engine::GameObject& Child(engine::GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    return Kit::Element(parent, name, size, position);
}

// One video cell: a session video view with its player drawn into a raw image.
SessionVideoView& MakeVideoCell(GameObject& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
    GameObject& object = Child(parent, name, size, position);
    object.AddComponent<engine::ui::CanvasGroup>();
    object.AddComponent<engine::ui::ProceduralImage>().SetColor({0.0f, 0.0f, 0.0f, 1.0f});
    auto& cell = object.AddComponent<SessionVideoView>();
    // The grid keeps pointers to its cells and reuses them for later videos, so closing one must
    // leave its object in place.
    cell.destroyWhenClosed = false;
    // Being 28 units shorter and raised by 14, the picture touches the cell's top edge and leaves
    // a 28 unit strip below for the controls. A cell 294 high gets a picture 266 high, from -119
    // up to 147, with the strip from -147 to -119.
    GameObject& display = Child(object, "Display", {size.x, size.y - 28.0f}, {0.0f, 14.0f});
    auto& picture = display.AddComponent<engine::ui::RawImage>();
    auto& player = display.AddComponent<engine::VideoPlayer>();
    player.SetLooping(true);
    // A single black pixel stands in until the first frame arrives and sets the real size.
    auto texture = std::make_shared<engine::Texture>(1, 1);
    texture->Fill(engine::Color::Black());
    picture.SetTexture(engine::UiRenderer::TextureRefOf(texture));
    engine::Ref<engine::ui::RawImage> pictureRef(&picture);
    // The handler shares ownership of the texture, so it stays valid for as long as frames can
    // arrive. The image is held only by a Ref and is tested before use, since the player may
    // outlast it.
    player.SetFrameHandler([texture, pictureRef](const engine::VideoFrame& frame) {
        // A frame without an area is dropped, and the previous picture stays.
        if (frame.width <= 0 || frame.height <= 0) return;
        // Resizing comes before the upload so that the texture's dimensions match the pixels about
        // to be written; it is skipped while the video keeps its size.
        if (texture->width() != frame.width || texture->height() != frame.height) texture->Resize(frame.width, frame.height);
        texture->SetPixels(frame.rgba);
        if (pictureRef) pictureRef->SetTexture(engine::UiRenderer::TextureRefOf(texture));
    });
    cell.mediaPlayer = &player;
    cell.videoDisplay = &display;
    // Centre line of the control strip. For a cell 294 high it is -147 + 12 = -135, so a button 22
    // high spans -146 to -124, inside the strip.
    const float barY = -size.y / 2.0f + 12.0f;
    // Play, pause and overlay are bare one-unit objects that fill the session view's fields; no
    // image or click handler is attached to them here.
    cell.playButton = &Child(object, "Play", {1.0f, 1.0f}, {0.0f, 0.0f});
    cell.pauseButton = &Child(object, "Pause", {1.0f, 1.0f}, {0.0f, 0.0f});
    cell.tintedForeground = &Child(object, "Overlay", {1.0f, 1.0f}, {0.0f, 0.0f});
    engine::ui::Button& speed = MakeButton(object, "Speed", "1.0x", {44.0f, 22.0f}, {-size.x / 2.0f + 24.0f, barY});
    cell.playerSpeedButton = &speed;
    cell.loadingIndicator = &Child(object, "Loading", {1.0f, 1.0f}, {0.0f, 0.0f}).AddComponent<LoadingIndicator>();
    // The clicks below go through this Ref, so one that arrives after the cell is destroyed does
    // nothing.
    engine::Ref<SessionVideoView> weak(&cell);
    engine::ui::Button& share = MakeButton(object, "Share", "Copy URL", {80.0f, 22.0f}, {size.x / 2.0f - 134.0f, barY});
    share.onClick.Add([weak] {
        if (SessionVideoView* v = weak.get()) v->OnShareButtonPressed();
    });
    engine::ui::Button& download = MakeButton(object, "Download", "Save", {60.0f, 22.0f}, {size.x / 2.0f - 34.0f, barY});
    download.onClick.Add([weak] {
        if (SessionVideoView* v = weak.get()) v->OnDownloadButtonPressed();
    });
    cell.shareVideoButton = &share;
    cell.downloadButton = &download;
    GameObject& bar = Child(object, "Scrubber", {size.x - 260.0f, 10.0f}, {-40.0f, barY});
    cell.scrubber = &bar.AddComponent<engine::ui::Slider>();
    object.SetActive(false);
    return cell;
}

// Cells are added row by row from the top left, so the index in the grid's list is row * columns +
// column: with 3 columns, row 1 and column 2 give cell 5. Both counts must be positive, as they
// divide the size.
VideoGridView& MakeVideoView(GameObject& parent, const std::string& name, int columns, int rows, glm::vec2 size) {
    GameObject& object = Child(parent, name, size, {0.0f, 0.0f});
    auto& grid = object.AddComponent<VideoGridView>();
    const glm::vec2 cell{size.x / columns, size.y / rows};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Centre of the slot, with y pointing up. In a 3 by 2 grid of 470 by 300, slots are
            // about 156.7 by 150, so cell 0 is centred at about (-156.7, 75). The 6 units taken
            // off the cell's size below leave 3 free on each side of it.
            glm::vec2 at{-size.x / 2.0f + cell.x * (c + 0.5f), size.y / 2.0f - cell.y * (r + 0.5f)};
            grid.sessionVideoViews.push_back(
                &MakeVideoCell(object, name + "Cell" + std::to_string(r * columns + c), cell - glm::vec2(6.0f), at));
        }
    }
    object.SetActive(false);
    return grid;
}

void Build(GameObject& root) {
    engine::ui::RectTransform::Of(root);
    root.AddComponent<engine::ui::Canvas>();
    root.AddComponent<engine::ui::CanvasGroup>();
    // Added ahead of the widgets because the callbacks and row sources below all capture a Ref to
    // this component.
    auto& view = root.AddComponent<AdminUIView>();
    Kit::Fill(root, "Background", kBackground);
    engine::Ref<AdminUIView> weak(&view);
    // Turns a view method without arguments into a click handler. The method pointer is copied
    // into the handler, and the view is looked up again at each click.
    auto on = [weak](void (AdminUIView::*handler)()) {
        return [weak, handler] {
            if (AdminUIView* v = weak.get()) (v->*handler)();
        };
    };

    // Inputs.
    view.gameIdDropdown = &MakeDropdown(root, "GameIdDropdown", {230.0f, 34.0f}, {-515.0f, 330.0f});
    view.dateRangeDropdown = &MakeDropdown(root, "DateRangeDropdown", {150.0f, 34.0f}, {-320.0f, 330.0f});
    engine::ui::Dropdown& limit = MakeDropdown(root, "RecordLimitDropdown", {130.0f, 34.0f}, {-175.0f, 330.0f});
    // The view reads the limit from the option's text, so these give 15, 50 and 100. The first
    // equals the model's default limit; keep the two in step. A new option needs its limit as the
    // first number in it.
    limit.AddOptions(std::vector<std::string>{"15 rows", "Top 50", "100"});
    view.recordLimitDropdown = &limit;
    // The handler receives the option's position, which the view maps to a game through its own
    // list. No options are added here for the game and date dropdowns.
    view.gameIdDropdown->onValueChanged.Add([weak](int value) {
        if (AdminUIView* v = weak.get()) v->OnChangeGameIdDropdown(value);
    });
    view.dateRangeDropdown->onValueChanged.Add([weak](int value) {
        if (AdminUIView* v = weak.get()) v->OnChangeDateRangeDropdown(value);
    });
    limit.onValueChanged.Add([weak](int value) {
        if (AdminUIView* v = weak.get()) v->OnChangeRecordLimitDropdown(value);
    });
    engine::ui::InputField& user = MakeField(root, "InputUserId", {300.0f, 34.0f}, {60.0f, 330.0f}, "User ID", UiTextAlignment::Left);
    user.onValueChanged.Add([weak](const std::string& text) {
        if (AdminUIView* v = weak.get()) v->OnInputUserIdFieldChanged(text);
    });
    view.inputUserId = &user;
    MakeButton(root, "BackButton", "Back", {90.0f, 34.0f}, {270.0f, 330.0f}).onClick.Add(on(&AdminUIView::OnTapBackButton));
    MakeButton(root, "CopyTableButton", "Copy Table", {120.0f, 34.0f}, {385.0f, 330.0f}).onClick.Add(on(&AdminUIView::OnTapCopyTable));
    MakeButton(root, "SearchSessionsButton", "Find Sessions", {130.0f, 34.0f}, {515.0f, 330.0f})
        .onClick.Add(on(&AdminUIView::OnTapSearchSessionsByIds));

    // Query buttons.
    const std::vector<std::pair<std::string, void (AdminUIView::*)()>> queries = {
        {"Best Sessions", &AdminUIView::OnTapGetBestGameSessionsButton},
        {"Random Sessions", &AdminUIView::OnTapGetRandomGameSessionsButton},
        {"User Sessions", &AdminUIView::OnTapGetUserSessionsButton},
        {"Recording Stats", &AdminUIView::OnTapGetUserRecordingStatsButton},
        {"Most Engaged", &AdminUIView::OnTapGetEngagedUsersButton},
        {"Least Engaged", &AdminUIView::OnTapGetLeastEngagedUsersButton},
        {"Failed Setups", &AdminUIView::OnTapGetFailedToSetupRecordingsButton},
        {"Find Users", &AdminUIView::OnTapSearchUsersByIds},
    };
    // Buttons are 160 apart and 148 wide, which leaves gaps of 12. The eight centres run from -560
    // to 560, symmetric about the middle, so a ninth would need a new spacing.
    for (size_t i = 0; i < queries.size(); ++i) {
        MakeButton(root, "Query" + std::to_string(i), queries[i].first, {148.0f, 34.0f}, {-560.0f + 160.0f * i, 282.0f}, Kit::kButton)
            .onClick.Add(on(queries[i].second));
    }

    // Tables.
    GameObject& tables = Child(root, "Tables", {770.0f, 520.0f}, {-245.0f, -85.0f});
    // The first column shows the session's thumbnail, the second its local id as text.
    const std::vector<std::string> sessionColumns = {"localId", "localId", "startAt", "gameId", "createdBy", "score", "durationInSeconds",
                                                     "DownloadVideo"};
    const std::vector<std::string> statsColumns = {"userId", "gameIdString", "numberOfRecordings", "numberOfRecordedDays",
                                                   "percentageOfRecordings", "DownloadVideo"};
    // Both session tables share one column list, as both stats tables do, so a column change
    // affects the pair.
    view.topSessionsTableView = &MakeTable(tables, "TopSessionsTable", SessionTableRow::RowType(), sessionColumns);
    view.recentSessionsTableView = &MakeTable(tables, "RecentSessionsTable", SessionTableRow::RowType(), sessionColumns);
    for (AdminTableView* sessions : {view.topSessionsTableView.get(), view.recentSessionsTableView.get()}) {
        // The index refers to the first entry of the session columns. If that list is reordered,
        // this number has to follow, or the thumbnail cell lands on another column.
        sessions->table->SetColumnCellKind<SessionThumbnailCell>(0);
    }
    view.engagedUsersTableView = &MakeTable(tables, "EngagedUsersTable", UserRecordingStatsTableRow::RowType(), statsColumns);
    view.userRecordingStatsTableView =
        &MakeTable(tables, "UserRecordingStatsTable", UserRecordingStatsTableRow::RowType(), statsColumns);
    // The getter runs whenever the table asks for rows, so the table sees the view's current list
    // and not a snapshot from build time. Once the view is gone the source yields an empty list.
    auto bindSessions = [weak](AdminTableView& table, AdminUIViewModel::SessionRows (AdminUIView::*source)() const) {
        table.rowSource = [weak, source] {
            std::vector<engine::ui::TableRow> rows;
            if (AdminUIView* v = weak.get()) {
                for (const auto& row : (v->*source)()) rows.push_back(row);
            }
            return rows;
        };
    };
    // Same scheme for stats rows. It is a separate lambda because the getters return a different
    // vector type, which one method pointer parameter cannot accept.
    auto bindStats = [weak](AdminTableView& table, AdminUIViewModel::StatsRows (AdminUIView::*source)() const) {
        table.rowSource = [weak, source] {
            std::vector<engine::ui::TableRow> rows;
            if (AdminUIView* v = weak.get()) {
                for (const auto& row : (v->*source)()) rows.push_back(row);
            }
            return rows;
        };
    };
    // The table fields are dereferenced here, so these bindings must follow the assignments above.
    bindSessions(*view.topSessionsTableView, &AdminUIView::topSessionsTableSource);
    bindSessions(*view.recentSessionsTableView, &AdminUIView::recentSessionsTableSource);
    bindStats(*view.engagedUsersTableView, &AdminUIView::engagedUsersTableSource);
    bindStats(*view.userRecordingStatsTableView, &AdminUIView::userRecordingStatsTableSource);

    // Videos and the log panel.
    GameObject& videos = Child(root, "Videos", {470.0f, 300.0f}, {395.0f, 85.0f});
    videos.AddComponent<engine::ui::ProceduralImage>().SetColor(Kit::kPanel);
    // The single view is a 1 by 1 grid of the same type, which lets the view hold either one as
    // its active video view. Both fill the same panel and start hidden.
    view.videoSingleView = &MakeVideoView(videos, "VideoSingleView", 1, 1, {470.0f, 300.0f});
    view.videoGridView = &MakeVideoView(videos, "VideoGridView", 3, 2, {470.0f, 300.0f});
    // Shares the video panel's column, x from 160 to 630. Its lower edge, -240 - 105 = -345, is
    // level with that of the tables, -85 - 260.
    GameObject& log = Child(root, "MessagePanel", {470.0f, 210.0f}, {395.0f, -240.0f});
    log.AddComponent<engine::ui::ProceduralImage>().SetColor(Kit::kPanel);
    view.messagePanelText = &Kit::Label(log, "Text", {450.0f, 196.0f}, {0.0f, 0.0f}, 13.0f, UiTextAlignment::TopLeft);

    // The id import popup.
    GameObject& popup = Child(root, "ImportPopup", {620.0f, 420.0f}, {0.0f, 0.0f});
    popup.AddComponent<engine::ui::ProceduralImage>().SetColor({0.08f, 0.08f, 0.12f, 0.97f});
    Kit::Label(popup, "Title", {580.0f, 30.0f}, {0.0f, 180.0f}, 18.0f, UiTextAlignment::Left).SetText("Paste ids, one per line");
    auto& import = popup.AddComponent<ImportPopup>();
    import.inputField = &MakeField(popup, "InputField", {580.0f, 290.0f}, {0.0f, 15.0f}, "ids", UiTextAlignment::TopLeft);
    import.inputField->SetMultiLine(true);
    // The popup's buttons call the popup itself, not the screen, so they need a Ref of their own.
    engine::Ref<ImportPopup> importRef(&import);
    MakeButton(popup, "ImportButton", "Import", {150.0f, 40.0f}, {90.0f, -175.0f}, Kit::kButton).onClick.Add([importRef] {
        if (ImportPopup* p = importRef.get()) p->OnTapImportButton();
    });
    MakeButton(popup, "CancelButton", "Cancel", {150.0f, 40.0f}, {-90.0f, -175.0f}).onClick.Add([importRef] {
        if (ImportPopup* p = importRef.get()) p->OnTapCancelImportButton();
    });
    view.importPopup = &import;
}

}  // namespace

// Only the builder's address is handed over; no object is created by this call.
engine::Prefab AdminUIViewTemplate::Make() { return {"AdminUIView", &Build}; }

}  // namespace Fizzmoor::Common
