#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "foundation/util/GameId.h"
#include "foundation/views/View.h"
#include "tools/admin/AdminTableView.h"
#include "tools/admin/AdminUIViewModel.h"
#include "tools/admin/ImportPopup.h"
#include "tools/admin/VideoGridView.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Fizzmoor::Common {

// The admin tool's one screen: query inputs and buttons, a log panel, four tables of which one is
// shown, a single video view and a video grid of which at most one is shown, and the id import
// popup. Widget events become model values and messages; the scene manager does the work.
// The back key never closes it. Main thread.
class AdminUIView : public View {
public:
    enum class ImportMode : int32_t {
        SearchSessionsByIds = 0,
        SearchUsersByIds = 1,
    };
    static constexpr const char* kAllGames = "<All Games>";

    engine::Ref<engine::ui::Dropdown> gameIdDropdown;
    engine::Ref<engine::ui::Dropdown> dateRangeDropdown;
    // Its options carry the limit as their first run of digits (scene data).
    engine::Ref<engine::ui::Dropdown> recordLimitDropdown;
    engine::Ref<engine::ui::Text> messagePanelText;
    engine::Ref<engine::ui::InputField> inputUserId;
    engine::Ref<VideoGridView> videoSingleView;
    engine::Ref<VideoGridView> videoGridView;
    engine::Ref<ImportPopup> importPopup;
    engine::Ref<VideoGridView> pActiveVieoView;
    engine::Ref<AdminTableView> topSessionsTableView;
    engine::Ref<AdminTableView> recentSessionsTableView;
    engine::Ref<AdminTableView> engagedUsersTableView;
    engine::Ref<AdminTableView> userRecordingStatsTableView;
    // The table the back button returns to, and the table shown.
    engine::Ref<AdminTableView> lastActiveTable;
    engine::Ref<AdminTableView> activeTable;
    std::shared_ptr<AdminUIViewModel> pModel;
    ImportMode importMode = ImportMode::SearchSessionsByIds;
    // One entry per game dropdown option, in option order (none: all games).
    std::vector<std::optional<GameId>> gameIds;
    std::vector<std::string> gameIdDisplayNames;

    bool OnBackPressed() override { return false; }
    void OnStarted() override;
    void OnFrame() override;

    const std::shared_ptr<AdminUIViewModel>& model() const { return pModel; }
    // Stores the model and binds the screen to it.
    void SetModel(std::shared_ptr<AdminUIViewModel> value);
    VideoGridView* activeVieoView() const { return pActiveVieoView.get(); }
    // Stores the view and empties both video views, showing only this one.
    void SetActiveVieoView(VideoGridView* value);

    std::vector<VideoGridView*> VideoViews() const;
    std::vector<AdminTableView*> DataTables() const;
    AdminUIViewModel::SessionRows topSessionsTableSource() const;
    AdminUIViewModel::SessionRows recentSessionsTableSource() const;
    AdminUIViewModel::StatsRows engagedUsersTableSource() const;
    AdminUIViewModel::StatsRows userRecordingStatsTableSource() const;

    void SetActiveTableView(AdminTableView* table, bool push);
    void UpdateTableViews();
    void UpdateVideoViews();
    void SetGameIdDropdown(std::optional<GameId> gameId);
    void SetImportPopupActive(bool isActive);
    void ImportDataFromPopup(const std::vector<std::string>& data);
    void SetupView();

    // Widget handlers (bound by the screen's template).
    void OnChangeGameIdDropdown(int32_t value);
    void OnChangeDateRangeDropdown(int32_t value);
    void OnChangeRecordLimitDropdown(int32_t value);
    void OnInputUserIdFieldChanged(const std::string& value);
    void OnTapBackButton();
    void OnTapGetUserSessionsButton();
    void OnTapGetUserRecordingStatsButton();
    void OnTapGetBestGameSessionsButton();
    void OnTapGetRandomGameSessionsButton();
    void OnTapGetEngagedUsersButton();
    void OnTapGetLeastEngagedUsersButton();
    void OnTapGetFailedToSetupRecordingsButton();
    void OnTapSearchSessionsByIds();
    void OnTapSearchUsersByIds();
    void OnTapCopyTable();

    // The first run of decimal digits in `text` as a 32-bit integer; none without digits or
    // beyond the range.
    static std::optional<int32_t> FirstNumber(const std::string& text);

private:
    void SetupBinding();
    std::string OptionText(const engine::ui::Dropdown& dropdown, int32_t value) const;
};

}  // namespace Fizzmoor::Common
