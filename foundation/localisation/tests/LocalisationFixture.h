/*
 * Gives localisation tests a font loader that they script key by key and a fixture that points the
 * app's static accessors at a scratch save file and a chosen localisation system. A test usually
 * calls NewSystem for a device language, sets the loader's answers, and then calls AddManager with
 * its own TestEngine. The manager's default entries load through the scripted loader, while the
 * reporter installed by the fixture collects the languages it announces. The accessors are static,
 * so the destructor has to clear them before the next test.
 */
#pragma once

#include "engine/async/Task.h"
#include "engine/localization/LocalizationSystem.h"
#include "engine/storage/SaveFileStore.h"
#include "engine/testing/TestEngine.h"
#include "foundation/localisation/IFontBundleLoader.h"
#include "foundation/localisation/LocalizationExtensions.h"
#include "foundation/localisation/LocalizationManager.h"
#include "foundation/localisation/SystemLocaleSelector.h"
#include "foundation/localisation/FallbackLocaleSelector.h"
#include "foundation/storage/SaveFileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Font bundles on demand: each key completes at once with a one-font bundle, or is held until the
// test releases it, or fails.
class ScriptedFontBundleLoader : public IFontBundleLoader {
public:
    enum class Answer { Immediate, Held, Fail };

    engine::Task<std::shared_ptr<const LocalizationFontBundle>> LoadFontBundle(const std::string& key) override {
        // Counted before the answer is chosen, so failed and held loads are included.
        ++loads[key];
        // Checking count first keeps operator[] from adding entries for keys the test never
        // scripted.
        Answer answer = answers.count(key) ? answers[key] : Answer::Immediate;
        // The function is a coroutine, so the exception goes to the task's promise instead of
        // leaving the call directly.
        if (answer == Answer::Fail) throw std::runtime_error("no content for " + key);
        if (answer == Answer::Immediate) co_return MakeBundle(key);
        // If the key is already held, emplace keeps the existing source, so one Release answers
        // every waiting load of that key.
        auto [slot, inserted] = held.emplace(key, engine::CompletionSource<std::shared_ptr<const LocalizationFontBundle>>());
        (void)inserted;
        engine::Task<std::shared_ptr<const LocalizationFontBundle>> load = slot->second.GetTask();
        co_return co_await load;
    }

    // Throws std::out_of_range if no load of the key has reached the held state yet. The entry
    // stays in the map, so a later held load of the same key meets a source that already has its
    // result.
    void Release(const std::string& key) { held.at(key).SetResult(MakeBundle(key)); }

    // The bundle of "LocalizationFontBundle-<code>": font "<code>-Title" etc. for UI text, "<code>-World"
    // as the world-space fallback, "<code>-Fallback" as the UI fallback.
    static std::shared_ptr<const LocalizationFontBundle> MakeBundle(const std::string& key) {
        // Cuts after the first dash and not the last: "LocalizationFontBundle-zh-Hans" gives
        // "zh-Hans". A key without a dash is used whole as the code.
        std::string code = key.substr(key.rfind('-') == std::string::npos ? 0 : key.find('-') + 1);
        auto bundle = std::make_shared<LocalizationFontBundle>();
        bundle->locale = engine::Locale::CreateLocale(code);
        // Title is the only typed entry and there is none for world space, so other requests
        // exercise the fallbacks.
        bundle->fontTypeAssetDictUI[LocalizationFontBundle::LocalizationFontType::Title] =
            std::make_shared<TextFontAsset>(code + "-Title", "/usr/share/fonts/" + code + "-Title.ttf");
        bundle->fallbackFontAssetUI = std::make_shared<TextFontAsset>(code + "-Fallback", "/usr/share/fonts/" + code + ".ttf");
        bundle->fallbackFontAssetWorldSpace = std::make_shared<TextFontAsset>(code + "-World", "/usr/share/fonts/" + code + ".ttf");
        return bundle;
    }

    std::map<std::string, Answer> answers;
    std::map<std::string, int> loads;
    std::map<std::string, engine::CompletionSource<std::shared_ptr<const LocalizationFontBundle>>> held;
};

// A localisation system over the app's tables (or a given folder), a scratch save file and a
// scripted device language, installed behind the app's accessors.
class LocalisationFixture : public ::testing::Test {
protected:
    // The process id and test name keep parallel runs apart, and removing the folder first clears
    // what an earlier process with the same id may have left.
    LocalisationFixture() {
        folder_ = std::filesystem::temp_directory_path() /
                  ("jh-localisation-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        saveFile = std::make_unique<engine::SaveFileStore>(folder_ / "SaveFile.json");
        SaveFileUtils::UseStore(saveFile.get());
        // The callback captures this, so it must not stay installed after the fixture is gone.
        LocalizationManager::SetUserSelectedLocaleReporter([this](AvailableLocale locale) { reported.push_back(locale); });
    }
    // The static accessors hold plain pointers, so they are cleared before the objects behind them
    // go. The store is destroyed before its folder is deleted.
    ~LocalisationFixture() override {
        LocalizationExtensions::UseSystem(nullptr);
        LocalizationManager::SetUserSelectedLocaleReporter({});
        LocalizationManager::OverrideIsChinaBuild(std::nullopt);
        SaveFileUtils::UseStore(nullptr);
        saveFile.reset();
        std::filesystem::remove_all(folder_);
    }

    static std::filesystem::path AppTables() {
        const char* source = std::getenv("JH_SOURCE_DIR");
        return std::filesystem::path(source ? source : ".") / "assets" / "localization";
    }

    // A fresh system, as at process start, for a device whose LANG is `lang`.
    engine::LocalizationSystem& NewSystem(const std::string& lang, std::filesystem::path tables = AppTables()) {
        // Destroys the system of an earlier call, so references returned by that call are no
        // longer valid.
        system = std::make_unique<engine::LocalizationSystem>(std::move(tables));
        // The lambda copies lang because the selector outlives this call. Every variable other
        // than LANG reads as unset, which keeps the host's own environment out of the result.
        system->AddStartupSelector(std::make_shared<SystemLocaleSelector>(
            [lang](const std::string& name) -> std::optional<std::string> {
                if (name == "LANG") return lang;
                return std::nullopt;
            }));
        system->AddStartupSelector(std::make_shared<FallbackLocaleSelector>());
        LocalizationExtensions::UseSystem(system.get());
        return *system;
    }

    // A manager on its own object with the four languages of `loader` (or those given).
    LocalizationManager& AddManager(engine::testing::TestEngine& engine,
                                    std::vector<std::shared_ptr<LocalizationEntry>> entries = {}) {
        LocalizationManager* manager = nullptr;
        // The pointer is set inside the callback and used right after it, so LoadScene has to run
        // the callback before returning. The scene owns the manager, and the returned reference
        // ends with that scene.
        engine.LoadScene([&](engine::Scene& scene) {
            manager = &scene.CreateGameObject("LocalizationManager").AddComponent<LocalizationManager>();
            manager->availableLocalizations =
                entries.empty() ? LocalizationManager::DefaultLocalizations(loader) : std::move(entries);
        });
        return *manager;
    }

    std::filesystem::path folder_;
    std::unique_ptr<engine::SaveFileStore> saveFile;
    std::unique_ptr<engine::LocalizationSystem> system;
    std::shared_ptr<ScriptedFontBundleLoader> loader = std::make_shared<ScriptedFontBundleLoader>();
    // Grows in the order of the reports; tests clear it after start-up to see only what follows.
    std::vector<AvailableLocale> reported;
};
