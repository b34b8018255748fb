/*
 * Checks how links reach the deep-link component and how the stored link metadata behaves. Launch
 * installs a local source with an optional launch link and then adds a component that records what
 * it is given; later links are pushed through the source. The source and the metadata are
 * process-wide, so TearDown resets both.
 */
#include "AppStateFixture.h"

#include "foundation/appstate/DeepLinkData.h"
#include "foundation/appstate/DeepLinkManager.h"
#include "platform/deeplink/LocalDeepLinkSource.h"

namespace {

class RecordingDeepLinkManager : public DeepLinkManager {
public:
    void onDeepLinkActivated(const std::string& url) override { links.push_back(url); }
    std::vector<std::string> links;
};

class DeepLinkTest : public AppStateFixture {
protected:
    void TearDown() override {
        // The base ends the engine first, so the component goes away while its link source is
        // still installed.
        AppStateFixture::TearDown();
        platform::IDeepLinkSource::SetCurrent(nullptr);
        DeepLinkData::ResetState();
    }
    RecordingDeepLinkManager* Launch(std::string launchUrl) {
        source = std::make_shared<platform::LocalDeepLinkSource>(std::move(launchUrl));
        // The source has to be current before the component is created, since the launch link is
        // expected without running a frame.
        platform::IDeepLinkSource::SetCurrent(source);
        RecordingDeepLinkManager* manager = nullptr;
        test().LoadScene([&](engine::Scene& scene) {
            manager = &scene.CreateGameObject("DeepLinks").AddComponent<RecordingDeepLinkManager>();
        });
        return manager;
    }
    std::shared_ptr<platform::LocalDeepLinkSource> source;
};

TEST_F(DeepLinkTest, ALaunchLinkIsPassedOnAtOnceAndLaterLinksAsTheyCome) {
    RecordingDeepLinkManager* manager = Launch("jollyhop://open?game=EggDrop");
    EXPECT_TRUE(manager->HasLink());
    EXPECT_EQ(manager->links, std::vector<std::string>{"jollyhop://open?game=EggDrop"});
    source->Activate("jollyhop://later");
    // Text that is not a link is dropped on the way, so the list below holds just two entries.
    source->Activate("not a link");
    EXPECT_EQ(manager->links, (std::vector<std::string>{"jollyhop://open?game=EggDrop", "jollyhop://later"}));
}

TEST_F(DeepLinkTest, AStartWithoutALinkPassesNothingAndLeavesTheDataEmpty) {
    // The metadata is static and may hold something from earlier code in this process.
    DeepLinkData::ResetState();
    RecordingDeepLinkManager* manager = Launch("");
    EXPECT_FALSE(manager->HasLink());
    EXPECT_TRUE(manager->links.empty());
    EXPECT_TRUE(DeepLinkData::deepLinkData().Value().empty());
}

TEST_F(DeepLinkTest, ASecondSceneWithTheComponentLeavesTheFirstAlone) {
    RecordingDeepLinkManager* first = Launch("");
    test().LoadScene([](engine::Scene& scene) { scene.CreateGameObject("DeepLinks").AddComponent<RecordingDeepLinkManager>(); });
    // Lets the second component be removed before the survivors are counted.
    RunFor(engine::testing::TestEngine::kFrame * 2);
    auto alive = test().scenes().FindAll<DeepLinkManager>(true);
    ASSERT_EQ(alive.size(), 1u);
    EXPECT_EQ(alive[0], first);
    EXPECT_EQ(DeepLinkManager::instance().get(), first);
    source->Activate("jollyhop://x");
    EXPECT_EQ(first->links, std::vector<std::string>{"jollyhop://x"}) << "the copy never subscribed";
}

TEST_F(DeepLinkTest, ALateSubscriberGetsTheStoredMetadataAtOnceAndResetEmptiesIt) {
    DeepLinkData::deepLinkData().SetValue({{"campaign", "winter"}});
    std::vector<std::map<std::string, std::string>> seen;
    auto subscription = DeepLinkData::deepLinkData().Subscribe([&](const auto& data) { seen.push_back(data); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].at("campaign"), "winter");
    DeepLinkData::ResetState();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].empty());
    // The callback writes to a local vector, and TearDown resets the metadata again, so the
    // subscription has to end before the vector does.
    subscription.Dispose();
}

}  // namespace
