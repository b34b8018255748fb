// The README's scene list against the scene registry: every scene the game registers is named
// there with "--scene NAME", and every name there is registered.
#include "app/AppOptions.h"
#include "app/BootScene.h"
#include "app/GameScenes.h"
#include "engine/core/SceneManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace app {
namespace {

std::string ReadReadme() {
    const char* source = std::getenv("JH_SOURCE_DIR");
    const std::filesystem::path path = std::filesystem::path(source ? source : ".") / "README.md";
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Join(const std::set<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

TEST(ReadmeScenesTest, TheReadmeNamesEverySceneOfTheRegistryAndNoOther) {
    RegisterBootScene();
    RegisterGameScenes(AppOptions{});
    const std::vector<std::string> all = engine::SceneManager::RegisteredScenes();
    std::set<std::string> registered(all.begin(), all.end());
    // The fallback start scene of a build without the splash; a player never starts it.
    registered.erase(kBootSceneName);

    const std::string readme = ReadReadme();
    std::set<std::string> named;
    const std::regex scene(R"(scripts/run --scene ([A-Za-z0-9_]+))");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), scene); it != std::sregex_iterator(); ++it) {
        named.insert((*it)[1].str());
    }
    std::set<std::string> missing;
    for (const std::string& name : registered) {
        if (!named.count(name)) missing.insert(name);
    }
    std::set<std::string> unknown;
    for (const std::string& name : named) {
        if (!registered.count(name)) unknown.insert(name);
    }
    EXPECT_TRUE(missing.empty()) << "registered but not in the README: " << Join(missing);
    EXPECT_TRUE(unknown.empty()) << "in the README but not registered: " << Join(unknown);
}

}  // namespace
}  // namespace app
