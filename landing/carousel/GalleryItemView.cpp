/*
 * Stores both distances before it raises the event, so a listener that reads the fields already
 * sees the new values.
 */
#include "landing/carousel/GalleryItemView.h"

namespace Fizzmoor::Common {

void GalleryItemView::UpdateProgress(float value, float linearValue) {
    if (value == progress && linearValue == progressLinear) return;
    progress = value;
    progressLinear = linearValue;
    ProgressChanged.Invoke(value, linearValue);
}

}  // namespace Fizzmoor::Common
