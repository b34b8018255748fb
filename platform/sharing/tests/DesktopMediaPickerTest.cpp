// The desktop picker's chooser run: the printed path is the pick, a failed or missing chooser is
// no pick; and a pick with no chooser installed answers none at once.
#include "platform/sharing/DesktopMediaPicker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace platform {
namespace {

TEST(DesktopMediaPickerTest, TheChoosersOutputIsThePick) {
    struct Case {
        std::vector<std::string> argv;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {{"printf", "/home/me/Pictures/a b.png\n"}, "/home/me/Pictures/a b.png"},
        {{"printf", "/tmp/clip.mp4"}, "/tmp/clip.mp4"},
        {{"false"}, std::nullopt},
        {{"jh-no-such-chooser"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopMediaPicker::RunForOutput(c.argv), c.expected) << (c.argv.empty() ? "" : c.argv.front());
    }
}

TEST(DesktopMediaPickerTest, WithoutAChooserThePickAnswersNone) {
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(DesktopMediaPicker::ChooserCommand("Select an image or video"));
    DesktopMediaPicker picker;
    int answers = 0;
    std::optional<std::string> answer = "unset";
    picker.GetImageOrVideoFromGallery(
        [&](std::optional<std::string> picked) {
            ++answers;
            answer = picked;
        },
        "Select an image or video");
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(picker.IsMediaPickerBusy());
}

}  // namespace
}  // namespace platform
