/*
 * Loads font bundles through a real ContentSystem and ContentFontBundleLoader, first from the
 * app's own catalogue and then from faulty bundles written to a temporary folder. Load drives each
 * key from download to result and turns an exception into a null bundle plus its text, so a test
 * can check the outcome and the reason separately. A further test bypasses the loader and compares
 * the catalogue's recorded sizes with the files on disk.
 */
#include "foundation/localisation/ContentFontBundleLoader.h"

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentException.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/tests/TempFolder.h"
#include "engine/testing/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>

namespace {

using FontType = LocalizationFontBundle::LocalizationFontType;
using engine::testing_support::TempFolder;

// Without JH_SOURCE_DIR the path is relative, so the tests then have to run from the source root.
std::filesystem::path AppContent() {
    const char* source = std::getenv("JH_SOURCE_DIR");
    return std::filesystem::path(source ? source : ".") / "assets" / "content";
}

// Loads through the content system; the files are local, so the only asynchrony is the copy worker,
// which the download's own wait covers.
std::shared_ptr<const LocalizationFontBundle> Load(engine::ContentSystem& content, ContentFontBundleLoader& loader,
                                                   const std::string& key, std::string* error = nullptr) {
    content.DownloadDependencies(key).WaitForCompletion();
    content.Update();
    engine::Task<std::shared_ptr<const LocalizationFontBundle>> load = loader.LoadFontBundle(key);
    // The count is bounded so that a load that never finishes becomes a test failure instead of a
    // hang.
    for (int i = 0; i < 4 && !load.IsCompleted(); ++i) content.Update();
    EXPECT_TRUE(load.IsCompleted()) << key;
    // EXPECT_TRUE does not stop the function, so an unfinished task has to leave here before
    // Result is asked for.
    if (!load.IsCompleted()) return nullptr;
    try {
        return load.Result();
    } catch (...) {
        if (error) *error = engine::ContentException::FullText(std::current_exception());
        return nullptr;
    }
}

TEST(ContentFontBundleLoaderTest, TheAppBundlesMapEachLanguageToInstalledDebianFonts) {
    TempFolder cache;
    engine::ContentSystem content(engine::ContentCatalog::LoadFromFile(AppContent() / "catalog.json"), cache.path());
    ContentFontBundleLoader loader(content);
    struct Row {
        const char* code;
        const char* content;
        int face;
    };
    // The expected face is listed beside the font name because the name alone would not show a
    // wrong index: zh-Hans must use face 2, zh-Hant face 3 and Japanese face 0.
    const Row rows[] = {
        {"en", "DejaVuSans", 0},
        {"zh-Hans", "NotoSansCJKsc-Regular", 2},
        {"zh-Hant", "NotoSansCJKtc-Regular", 3},
        {"ja", "NotoSansCJKjp-Regular", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        auto bundle = Load(content, loader, std::string("LocalizationFontBundle-") + row.code);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->locale.Code(), row.code);
        // Two spaces times three types gives six lookups per language, and each must give a font,
        // whether through its own entry or a fallback.
        for (bool worldSpace : {false, true}) {
            for (FontType type : {FontType::Title, FontType::Heading, FontType::Content}) {
                TextFontAssetPtr font = bundle->GetFontAsset(type, worldSpace);
                ASSERT_NE(font, nullptr);
                // This looks at the machine running the test, so the fonts named by the bundles
                // must be installed there.
                EXPECT_TRUE(std::filesystem::exists(font->file())) << font->file();
                EXPECT_EQ(font->faceIndex(), row.face);
            }
        }
        EXPECT_EQ(bundle->GetFontAsset(FontType::Content, false)->name(), row.content);
        EXPECT_EQ(bundle->fallbackFontAssetUI->name(), row.content);
    }
}

// Editing a bundle file without updating its size in catalog.json makes this fail, and the key in
// the message tells which entry is stale.
TEST(ContentFontBundleLoaderTest, CatalogueSizesMatchTheBundleFiles) {
    std::ifstream file(AppContent() / "catalog.json");
    nlohmann::json catalog = nlohmann::json::parse(file);
    for (const auto& [key, entry] : catalog["entries"].items()) {
        for (const auto& content : entry["files"]) {
            auto path = AppContent() / content["path"].get<std::string>();
            EXPECT_EQ(static_cast<int64_t>(std::filesystem::file_size(path)), content["size"].get<int64_t>()) << key;
        }
    }
}

TEST(ContentFontBundleLoaderTest, BadBundlesFailTheLoadWithTheReason) {
    TempFolder folder;
    struct Row {
        const char* key;
        const char* text;
        const char* reason;
    };
    // The "climbs" row begins with the permitted folder, but its three ".." steps undo fonts,
    // share and usr and end at /etc/passwd. A check on the path's leading text alone would let it
    // through, so the path has to be resolved before it is compared.
    const Row rows[] = {
        {"outside", R"({"locale": "en", "fallbackUI": {"name": "x", "file": "/etc/passwd"}})", "outside the font folders"},
        {"climbs", R"({"locale": "en", "fallbackUI": {"name": "x", "file": "/usr/share/fonts/../../../etc/passwd"}})",
         "outside the font folders"},
        {"relative", R"({"locale": "en", "fallbackUI": {"name": "x", "file": "fonts/a.ttf"}})", "outside the font folders"},
        {"nolocale", R"({"fallbackUI": null})", "\"locale\""},
        {"notjson", R"({"locale": )", "is not JSON"},
        {"badface", R"({"locale": "en", "ui": {"Title": {"name": "x", "file": "/usr/share/fonts/a.ttf", "face": -1}}})",
         "face"},
    };
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& row : rows) {
        std::string path = std::string(row.key) + ".json";
        engine::AtomicFile::WriteAll(folder / path, row.text);
        // The size is the byte length of the text just written, so the entry agrees with its file
        // and the failure comes from the bundle's content. The extra braces make "files" an array
        // holding one object.
        entries[row.key] = {{"type", ContentFontBundleLoader::kAssetType},
                            {"files", {{{"path", path}, {"size", std::string(row.text).size()}}}}};
    }
    nlohmann::json catalog = {{"location", folder.path().string()}, {"entries", entries}};
    TempFolder cache;
    engine::ContentSystem content(engine::ContentCatalog::Parse(catalog.dump(), folder.path()), cache.path());
    ContentFontBundleLoader loader(content);
    engine::testing::LogCapture log;
    for (const auto& row : rows) {
        std::string error;
        EXPECT_EQ(Load(content, loader, row.key, &error), nullptr) << row.key;
        EXPECT_NE(error.find(row.reason), std::string::npos)
            << row.key << ": " << error;
    }
    // Load starts the download outside its try block, so this also requires that an unknown key
    // does not throw there but fails in the load, with the key in the message.
    std::string error;
    EXPECT_EQ(Load(content, loader, "unknown-key", &error), nullptr);
    EXPECT_NE(error.find("unknown-key"), std::string::npos) << error;
}

}  // namespace
