/*
 * Maps a composition strategy to the width-to-height ratio of its display frame; a strategy added
 * to the enum throws here until it gets its own branch.
 */
#include "media/collage/CollageDisplayViewModel.h"

#include <stdexcept>
#include <string>

namespace Fizzmoor::Common {

CollageDisplayViewModel CollageDisplayViewModel::From(CompositionStrategy compositionStrategy) {
    if (compositionStrategy == CompositionStrategy::Square2X1) return CollageDisplayViewModel{1.0f};
    throw std::logic_error("CollageDisplayViewModel: no display for composition strategy " +
                           std::to_string(static_cast<int32_t>(compositionStrategy)));
}

}  // namespace Fizzmoor::Common
