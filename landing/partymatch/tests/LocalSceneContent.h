/*
 * Builds a catalogue in memory once, then forwards scene, asset and download requests to the
 * engine content system made from it. Scene loads are counted per key and unloads in total on the
 * way through, so a test can check what the landing asked for. Handles release themselves, and the
 * free space is a constant.
 */
#pragma once

// The landing's scene content for tests: an engine content system over a catalogue of scene entries
// without files (nothing to download), its callbacks run by the test engine's scheduler.

#include "engine/content/ContentCatalog.h"
#include "engine/content/ContentSystem.h"
#include "engine/testing/TestEngine.h"
#include "landing/loading/ISceneContentSystem.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace Fizzmoor::Common::testing {

class LocalSceneContent final : public ISceneContentSystem {
public:
    // Content key -> registered scene name.
    LocalSceneContent(engine::testing::TestEngine& test, const std::map<std::string, std::string>& scenes,
                      const std::filesystem::path& cacheFolder) {
        // The entries object and the files arrays are spelled out because a default JSON value
        // would be dumped as null. With an empty map the catalogue still has its entries object.
        nlohmann::json catalog{{"location", "."}, {"entries", nlohmann::json::object()}};
        for (const auto& [key, scene] : scenes) catalog["entries"][key] = {{"scene", scene}, {"files", nlohmann::json::array()}};
        system_ = std::make_unique<engine::ContentSystem>(engine::ContentCatalog::Parse(catalog.dump(), cacheFolder),
                                                          cacheFolder);
        // The lambda keeps a reference to the test engine, so the engine must still exist whenever
        // the content system dispatches work.
        system_->SetDispatchTarget([&test](auto work) { test.engine().scheduler().Post(std::move(work)); });
    }

    engine::Task<int64_t> GetDownloadSizeAsync(const std::string& key) override { return system_->GetDownloadSizeAsync(key); }
    engine::DownloadHandle DownloadDependencies(const std::string& key) override { return system_->DownloadDependencies(key); }
    engine::SceneLoadHandle LoadScene(const std::string& key, engine::LoadSceneMode mode, bool activateOnLoad,
                                      int priority) override {
        // Counted before forwarding, so a load that fails later counts too. A key that was not
        // requested has no entry.
        ++loads[key];
        return system_->LoadScene(key, mode, activateOnLoad, priority);
    }
    engine::Task<void> UnloadSceneAsync(engine::SceneLoadHandle handle, bool releaseHandle) override {
        ++unloads;
        return system_->UnloadSceneAsync(std::move(handle), releaseHandle);
    }
    engine::Task<bool> ClearDependencyCacheAsync(const std::string& key) override {
        return system_->ClearDependencyCacheAsync(key);
    }
    void Release(engine::DownloadHandle handle) override { handle.Release(); }
    engine::AssetHandle LoadAsset(const std::string& key) override { return system_->LoadAsset(key); }
    void Release(engine::AssetHandle handle) override { handle.Release(); }
    void SetLocationRewrite(engine::ContentSystem::LocationRewrite rewrite) override {
        system_->SetLocationRewrite(std::move(rewrite));
    }
    // A fixed figure, so results do not depend on the disk of the machine running the tests.
    int32_t AvailableSpaceInMB() override { return 10000; }

    std::map<std::string, int> loads;
    int unloads = 0;

private:
    std::unique_ptr<engine::ContentSystem> system_;
};

}  // namespace Fizzmoor::Common::testing
