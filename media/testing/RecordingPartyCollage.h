/*
 * Stands in for a real collage by appending each picture it is given to a list that a test can
 * read back.
 */
#pragma once

#include "media/party/FirstToFivePartyCollage.h"

#include <string>
#include <vector>

namespace Fizzmoor::Common {

// A collage for tests: keeps every added picture.
class RecordingPartyCollage : public FirstToFivePartyCollage {
public:
    struct Image {
        CollageComponentType type;
        std::string path;
        int saliencyScore;
    };
    std::vector<Image> images;

    void AddImage(CollageComponentType type, const std::string& path, int saliencyScore) override {
        // Nothing is filtered or merged: a path added twice gives two entries, in call order.
        images.push_back({type, path, saliencyScore});
    }
};

}  // namespace Fizzmoor::Common
