/*
 * Fits an upright, flat box around a set of vertex objects each frame and, if a debug view is
 * active, moves that view onto it. When a vertex is missing the frame ends early with isValid
 * false, and position and size keep their old values, so readers must check validity first. While
 * isDebugging is set the fitting is skipped and the current values are shown.
 */
#include "gameruntime/bodyareas/PoseBox.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <stdexcept>

namespace Fizzmoor::Common {

void PoseBox::OnFrame() {
    if (!isDebugging) {
        if (vertices.size() < 2) throw std::invalid_argument(kTooFewVertices);
        engine::GameObject* first = vertices[0].get();
        if (!first) {
            isValid = false;
            return;
        }
        const glm::vec3 p0 = first->transform().position();
        float minX = p0.x, maxX = p0.x, minY = p0.y, maxY = p0.y;
        for (size_t i = 1; i < vertices.size(); ++i) {
            engine::GameObject* vertex = vertices[i].get();
            // An inactive vertex still counts, at its current position, unless requireAllVertices
            // is set.
            if (!vertex || (!vertex->activeInHierarchy() && requireAllVertices)) {
                isValid = false;
                return;
            }
            const glm::vec3 p = vertex->transform().position();
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            minX -= paddingLeft;
            maxX += paddingRight;
        }
        isValid = true;
        position.x = (minX + maxX) / 2.0f;
        size.x = maxX - minX;
        if (isFullScreenHeight) {
            // Centre 1 and height 2 make the box span y from 0 to 2, whatever the vertices'
            // heights.
            position.y = 1.0f;
            size.y = 2.0f;
        } else {
            position.y = (minY + maxY) / 2.0f;
            size.y = maxY - minY;
        }
        position.z = 0.0f;
        size.z = 0.0f;
    }
    if (engine::GameObject* view = debugView.get(); view && view->activeInHierarchy()) {
        view->transform().SetPosition(position);
        view->transform().SetLocalScale(size);
    }
}

}  // namespace Fizzmoor::Common
