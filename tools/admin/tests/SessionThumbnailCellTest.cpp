// The session tables' thumbnail column: the first column shows the session's thumbnail from the
// session folders while the second keeps the local id as text; a session without a thumbnail
// or without a local id, or whose thumbnail is not a picture, keeps the black placeholder.
#include "engine/core/GameObject.h"
#include "engine/render/ImageCodec.h"
#include "engine/testing/TestEngine.h"
#include "engine/ui/TableView.h"
#include "engine/ui/Text.h"
#include "media/sessionfiles/SessionFileManager.h"
#include "tools/admin/SessionTableRow.h"
#include "tools/admin/SessionThumbnailCell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Fizzmoor::Common {
namespace {

namespace fs = std::filesystem;

// Four rows cover the cases in one table: row 0 has a 64 by 36 picture, row 1 an id without a
// file, row 2 no id, and row 3 a file that does not decode. The placeholder is 1 pixel wide, so
// the width tells it from a loaded picture.
TEST(SessionThumbnailCellTest, TheThumbnailColumnLoadsEachSessionsPictureAndTheIdColumnKeepsItsText) {
    // The process id keeps parallel runs apart, and the removal clears what an earlier process
    // with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("jh-thumbnail-cell-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The folders are static state, so they are redirected before the test asks for a path or
    // writes a file.
    SessionFileManager::SetAppFolders(dir / "data", dir / "cache");
    // The address is on the local machine, and the test counts on downloads from it failing: that
    // is how row 1 ends.
    SessionFileManager::Reinitalize("http://127.0.0.1:9");
    engine::Image picture;
    picture.width = 64;
    picture.height = 36;
    picture.format = engine::PixelFormat::RGB24;
    // Three bytes per pixel make 6912 bytes. They start at zero, so setting every third byte gives
    // pure red.
    picture.pixels.assign(64 * 36 * 3, 0);
    for (size_t i = 0; i < picture.pixels.size(); i += 3) picture.pixels[i] = 220;  // red
    engine::ImageCodec::WriteFile(
        SessionFileManager::GetLocalSessionVideoThumbnailPath("withPicture", SceneRecorder::Quality::P720,
                                                              SessionFileManager::Location::Temp),
        picture);
    {
        // The block closes the stream, so the bytes are on disk before a cell looks for the file.
        std::ofstream broken(SessionFileManager::GetLocalSessionVideoThumbnailPath("brokenPicture", SceneRecorder::Quality::P720,
                                                                                   SessionFileManager::Location::Temp),
                             std::ios::binary);
        broken << "not a picture";
    }
    {
        // The engine lives in this inner block, so it is gone before the folders are reset and
        // deleted below.
        engine::testing::TestEngine test;
        engine::ui::TableView* table = nullptr;
        test.LoadScene([&](engine::Scene& scene) {
            table = &scene.CreateGameObject("Sessions").AddComponent<engine::ui::TableView>();
        });
        table->SetRowType(SessionTableRow::RowType());
        // The same field fills columns 0 and 1, so only the cell kind set for column 0 makes them
        // differ.
        table->SetColumns({"localId", "localId", "score"});
        table->SetColumnCellKind<SessionThumbnailCell>(0);
        std::vector<engine::ui::TableRow> rows;
        for (std::optional<std::string> id : {std::optional<std::string>("withPicture"), std::optional<std::string>("noPicture"),
                                              std::optional<std::string>(), std::optional<std::string>("brokenPicture")}) {
            auto row = std::make_shared<SessionTableRow>();
            row->localId = id;
            row->score = 7;
            rows.push_back(row);
        }
        table->SetRows(rows);
        table->Redraw();
        // Looks the cell up afresh on each call. Child 0 of a row is its first column, and the
        // result is null when that cell is of another kind.
        auto cellOf = [&](int row) {
            return table->rowObjects()[row]->transform().children()[0]->gameObject().GetComponent<SessionThumbnailCell>();
        };
        ASSERT_EQ(table->rowObjects().size(), 4u);
        for (int r = 0; r < 4; ++r) {
            ASSERT_NE(cellOf(r), nullptr) << r;
            ASSERT_TRUE(cellOf(r)->rawImage) << r;
            EXPECT_EQ(table->rowObjects()[r]->transform().children()[2]->gameObject().GetComponent<SessionThumbnailCell>(), nullptr)
                << "other columns keep their cells";
        }
        EXPECT_EQ(table->CellText(0, "localId"), "withPicture");
        EXPECT_EQ(table->rowObjects()[0]->transform().children()[1]->Find("Text")->gameObject().GetComponent<engine::ui::Text>()->text(),
                  "withPicture");
        // The look-up runs on a worker: frames until it is back (30 s at most, however busy the machine).
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The thumbnail may still be null or the placeholder here, so both are tested. The second
        // waiting loop shares this time limit.
        while (!(cellOf(0)->thumbnail && cellOf(0)->thumbnail->width() == 64) && std::chrono::steady_clock::now() < limit) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        ASSERT_EQ(cellOf(0)->thumbnail->width(), 64);
        EXPECT_EQ(cellOf(0)->thumbnail->height(), 36);
        EXPECT_EQ(cellOf(0)->rawImage->texture().width, 64);
        const engine::Image shown = cellOf(0)->thumbnail->ReadPixels(engine::PixelFormat::RGB24);
        // The picture was written with 220, and the lower bound leaves 40 levels for what encoding
        // and the texture round trip may change.
        EXPECT_GT(shown.pixels[0], 180) << "the session's own picture";
        // Row 1's look-up ends in a failed download, row 2 never starts one, row 3's file is no picture.
        while ((test.log().Count("Failed to download file") < 1 || test.log().Count("could not decode the thumbnail") < 1) &&
               std::chrono::steady_clock::now() < limit) {
            test.RunFrames(1);
            std::this_thread::yield();
        }
        // A few more frames give a late, wrong replacement the chance to show before the
        // placeholders are checked.
        test.RunFrames(5);
        for (int r : {1, 2, 3}) {
            ASSERT_TRUE(cellOf(r)->thumbnail) << r;
            EXPECT_EQ(cellOf(r)->thumbnail->width(), 1) << "the placeholder stays for row " << r;
        }
        // Exactly one, because only row 3 has a file that is read and then fails to decode.
        EXPECT_EQ(test.log().Count("SessionThumbnailCell: could not decode the thumbnail"), 1);
        EXPECT_EQ(test.unobservedFailures(), 0) << "a broken thumbnail is no failure of the table";
    }
    // Drops the redirection, so later tests in this process do not use the folder deleted next.
    SessionFileManager::SetAppFolders(std::nullopt, std::nullopt);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace Fizzmoor::Common
