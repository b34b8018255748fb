/*
 * Runs the ball's serves and its marker. Entering play starts a delayed coroutine that ends in a
 * left serve, and callers can serve either side themselves. Both ways lead to one coroutine that
 * stops the body, waits and gives gravity back. The marker update only reads the ball's position,
 * so a serve needs no code for it.
 */
#include "minigames/common/VolleyballBehaviour.h"

#include "engine/async/Awaitables.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/Rigidbody2D.h"

namespace Fizzmoor::Common {

void VolleyballBehaviour::OnCreated() {
    GameControlledBehaviour::OnCreated();
    if (!rigidbody2d) rigidbody2d = GetComponent<engine::Rigidbody2D>();
}

void VolleyballBehaviour::OnStarted() {
    if (ballIndicator) originalIndicatorPos = ballIndicator->transform().position();
}

void VolleyballBehaviour::OnFrame() {
    const glm::vec3 ball = transform().position();
    const bool high = ball.y > kIndicatorHeight;
    // SetActive is called only when the ball crosses the threshold. A served ball hangs at y 12,
    // above 11.8, so the marker shows during the wait.
    if (indicatorImage && indicatorImage->activeSelf() != high) indicatorImage->SetActive(high);
    if (high && ballIndicator) ballIndicator->transform().SetPosition({ball.x, originalIndicatorPos.y, originalIndicatorPos.z});
}

void VolleyballBehaviour::GameIsPlaying() { OpeningServe().Forget("VolleyballBehaviour.OpeningServe"); }

void VolleyballBehaviour::ServeOnLeftSide() { Serve(kLeftServe).Forget("VolleyballBehaviour.Serve"); }

void VolleyballBehaviour::ServeOnRightSide() { Serve(kRightServe).Forget("VolleyballBehaviour.Serve"); }

engine::Task<void> VolleyballBehaviour::OpeningServe() {
    co_await engine::Delay(kOpeningServeSeconds, destroyCancellationToken());
    ServeOnLeftSide();
}

engine::Task<void> VolleyballBehaviour::Serve(glm::vec3 position) {
    engine::Rigidbody2D* body = rigidbody2d.get();
    if (body) {
        body->SetVelocity({0.0f, 0.0f});
        body->SetGravityScale(0.0f);
        body->SetPosition({position.x, position.y});
    }
    transform().SetPosition(position);
    co_await engine::Delay(serveBallDelay, destroyCancellationToken());
    // Fetched again because the body may have been destroyed during the wait.
    if (engine::Rigidbody2D* served = rigidbody2d.get()) served->SetGravityScale(gravityScale);
}

}  // namespace Fizzmoor::Common
