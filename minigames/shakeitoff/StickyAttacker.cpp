/*
 * Carries one creature through its states: moving to its first body point, attached to it, and
 * detached after being shaken off, from where it can attach to the other player. Overlaps drive
 * the attaching, pose frames drive the shaking and the break, and the frame update removes
 * creatures that leave the world. Creatures share the Occupied label on a body point, which is put
 * on when one attaches and must come off whenever it lets go or is removed. Listeners report
 * landings, breaks and early removals to whoever spawned it.
 */
#include "minigames/shakeitoff/StickyAttacker.h"

#include "bodytracking/records/PlayerPose.h"
#include "bodytracking/records/PoseDetection.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/physics3d/Collider3D.h"
#include "engine/physics3d/FixedJoint.h"
#include "engine/physics3d/Rigidbody.h"
#include "engine/time/Time.h"
#include "gameruntime/definitions/ObjectLabel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace Fizzmoor::ShakeItOff {

using Fizzmoor::Common::CustomLabel;
using Fizzmoor::Common::ObjectLabel;

int StickyAttacker::ShakeOffPoints(int removalPoints, double secondsStuck) {
    // Each second stuck costs a point, never below 0. In the default rounding mode halves go to
    // the even number: with 5 points, 2.5 s rounds to 2 and leaves 3, while 3.5 s rounds to 4 and
    // leaves 1.
    return std::max(0, removalPoints - static_cast<int>(std::nearbyint(secondsStuck)));
}

void StickyAttacker::SetState(StickyAttackerState next) {
    state_ = next;
    // This flag is never cleared here: it stays set through later landings, and BreakFree uses it
    // to choose the points.
    if (next == StickyAttackerState::DetachedFromInitialTarget) isDetachedFromInitialTarget = true;
    // A new hold starts with no shake time and no samples from the last one.
    if (next == StickyAttackerState::AttachedToTarget) shakeDetector.ResetState();
}

void StickyAttacker::OnStarted() {
    body_ = GetComponent<engine::Rigidbody>();
    timeInitiallyStuck = static_cast<float>(engine::Time::time());
}

void StickyAttacker::PlayOnce(const std::shared_ptr<engine::AudioClip>& clip) {
    if (engine::AudioSource* source = sfxAudioSource.get(); source && clip) source->PlayOneShot(clip);
}

void StickyAttacker::SetShaking(bool shaking) {
    stateIsShaking = shaking;
    if (engine::Animator* eyes = eyesAnimator.get()) eyes->SetBool(kShakingParameter, shaking);
    if (engine::GameObject* look = shakingLook.get()) look->SetActive(shaking);
}

std::optional<StickyAttacker::Key> StickyAttacker::GetSecondaryTargetNodeLabel(const CustomLabel& labels) const {
    if (!config) {
        engine::LogError("Allowed secondary targets is null no config is set");
        return std::nullopt;
    }
    for (Key key : config->allowedSecondaryTargets) {
        // The config's order decides: if a node carries several allowed labels, the first in the
        // list wins.
        if (labels.HasLabel(key)) return key;
    }
    std::string keys;
    for (Key key : config->allowedSecondaryTargets) {
        if (!keys.empty()) keys += ", ";
        keys += std::to_string(static_cast<int>(key));
    }
    engine::LogInfo("No element found in other game object labels that matches one from " + keys);
    return std::nullopt;
}

bool StickyAttacker::IsOtherPlayerAndValidNode(engine::GameObject& node) const {
    if (!config) return false;
    const auto* labels = node.GetComponent<CustomLabel>();
    if (!labels) return false;
    // Rejects nodes of the player the creature belongs to now, so a creature shaken off player 0
    // passes over player 0's other points.
    if (labels->HasLabel(config->playerIndex == 0 ? Key::Player1 : Key::Player2)) return false;
    return GetSecondaryTargetNodeLabel(*labels).has_value();
}

void StickyAttacker::OnOverlapBegan3D(engine::Collider3D& other) {
    if (!config) return;
    engine::GameObject& object = other.gameObject();
    // Creatures touching each other have no effect.
    if (object.GetComponent<StickyAttacker>()) return;
    const auto* labels = object.GetComponent<CustomLabel>();
    if (!labels) return;
    auto* occupancy = object.GetComponent<ObjectLabel>();
    // The label holder is added on first contact, so body points need no preparation and Attach
    // finds it in place.
    if (!occupancy) occupancy = &object.AddComponent<ObjectLabel>();
    if (occupancy->HasLabel(ObjectLabel::Key::Occupied)) {
        // A creature still on its way gives up its place, while a flung one just passes by and may
        // land elsewhere.
        if (state_ == StickyAttackerState::MovingToInitialTarget) Remove("its body point is taken");
        return;
    }
    // A node without the Player1 label counts as the second player's.
    const int owner = labels->HasLabel(Key::Player1) ? 0 : 1;
    const StickyAttackerState previous = state_;
    switch (state_) {
        case StickyAttackerState::MovingToInitialTarget:
            if (!labels->HasLabel(config->nodeLabel)) return;
            break;
        case StickyAttackerState::AttachedToTarget: return;
        case StickyAttackerState::DetachedFromInitialTarget: {
            if (!IsOtherPlayerAndValidNode(object)) return;
            const std::optional<Key> key = GetSecondaryTargetNodeLabel(*labels);
            if (!key) return;
            AttackerConfig next = *config;
            next.playerIndex = owner;
            next.nodeLabel = *key;
            // The creature now belongs to the player it hit. PoseDetected picks the pose by this
            // index, so the new carrier's shaking is what counts, and the next fling can only land
            // on the other player.
            config = next;
            break;
        }
    }
    Attach(object, owner, previous);
}

// Joins the creature to a fresh anchor that follows the node. On a landing after a fling, config
// must already name the new player and node, because the listener is given it.
void StickyAttacker::Attach(engine::GameObject& node, int owner, StickyAttackerState previous) {
    timeInitiallyStuck = static_cast<float>(engine::Time::time());
    attachedPoseNode = &node;
    attachedPlayerIndex = owner;
    const auto* labels = node.GetComponent<CustomLabel>();
    const std::vector<Key>& hard = gameConfig ? gameConfig->hardNodeKeys : ShakeItOffGameConfig{}.hardNodeKeys;
    // Judged by the labels of the node actually hit, so a later landing can change the force
    // needed. The detector reset in SetState leaves this setting alone.
    shakeDetector.SetIsHardNode(labels && std::any_of(hard.begin(), hard.end(), [&](Key key) { return labels->HasLabel(key); }));
    if (nodeFollowingBehaviour) {
        engine::GameObject& anchor = engine::Instantiate(*nodeFollowingBehaviour, node.transform().position(),
                                                         glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        stickyAttackerPoseNodeFollower = anchor.GetComponent<StickyAttackerPoseNodeFollower>();
        // Tells the anchor which body point to follow; the joint then carries the creature along.
        if (stickyAttackerPoseNodeFollower) stickyAttackerPoseNodeFollower->inputNodeGO = &node;
    }
    // Only a landing after a fling is reported with points; the first landing is silent.
    if (previous == StickyAttackerState::DetachedFromInitialTarget && jointCreatedListener) {
        jointCreatedListener(*config, pointsForGettingHitFromDetached, transform().position());
    }
    SetState(StickyAttackerState::AttachedToTarget);
    auto& joint = gameObject().AddComponent<engine::FixedJoint>();
    if (stickyAttackerPoseNodeFollower) {
        joint.SetConnectedBody(stickyAttackerPoseNodeFollower->GetComponent<engine::Rigidbody>());
    } else {
        engine::LogError("StickyAttacker: no anchor to join; the creature hangs on nothing");
    }
    fixedJoint = &joint;
    PlayOnce(jointCreatedAudioClip);
    // From here on other creatures are turned away from this node.
    if (auto* occupancy = node.GetComponent<ObjectLabel>()) occupancy->AddLabel(ObjectLabel::Key::Occupied);
}

void StickyAttacker::PoseDetected(const Lumo::PoseDetection& detection) {
    if (!config) return;
    const std::shared_ptr<Lumo::PlayerPose> pose = detection.GetPlayerPose(config->playerIndex);
    // Without a joint there is no force to read, and a player missing from this frame leaves the
    // shake as it was.
    if (!pose || state_ != StickyAttackerState::AttachedToTarget || !fixedJoint || !attachedPlayerIndex) return;
    const glm::vec3 velocity = body_ ? body_->velocity() : glm::vec3(0.0f);
    if (shakeDetector.UpdateState(*pose, fixedJoint->currentForce(), velocity)) {
        SetShaking(true);
    } else if (stateIsShaking) {
        SetShaking(false);
    }
    // Asked after UpdateState, so this frame's pull is included, and with the same pose clock that
    // started the shake.
    if (const std::optional<glm::vec3> fling = shakeDetector.BreakJointWithVelocity(*attachedPlayerIndex, pose->frameTime)) {
        BreakFree(*fling);
    }
}

// Undoes what Attach set up, pays the points and lets the creature fly.
void StickyAttacker::BreakFree(const glm::vec3& velocity) {
    engine::Destroy(fixedJoint.get());
    fixedJoint = nullptr;
    if (engine::GameObject* node = attachedPoseNode.get()) {
        if (auto* occupancy = node->GetComponent<ObjectLabel>()) occupancy->RemoveLabel(ObjectLabel::Key::Occupied);
    }
    shakeDetector.ResetState();
    const double stuck = engine::Time::time() - static_cast<double>(timeInitiallyStuck);
    // Must come before SetState, which sets the flag tested here; otherwise the first removal
    // would be paid as a secondary one.
    const int points = ShakeOffPoints(isDetachedFromInitialTarget ? pointsForSecondaryRemoval : pointsForInitialRemoval, stuck);
    SetState(StickyAttackerState::DetachedFromInitialTarget);
    // config still names the player who shook the creature off; it changes only on the next
    // landing.
    if (jointBrokenListener) jointBrokenListener(*config, points, transform().position());
    // The anchor has nothing left to hold: it goes with its follower.
    if (StickyAttackerPoseNodeFollower* anchor = stickyAttackerPoseNodeFollower.get()) engine::Destroy(&anchor->gameObject());
    stickyAttackerPoseNodeFollower = nullptr;
    attachedPlayerIndex.reset();
    attachedPoseNode = nullptr;
    if (body_) body_->SetVelocity(velocity);
    PlayOnce(jointBrokenAudioClip);
    SetShaking(false);
}

void StickyAttacker::Remove(const char* why) {
    // A creature can be removed from an overlap and from the frame update, so a second call must
    // not report or clean up again.
    if (gameObject().IsDestroying()) return;
    engine::LogInfo(fmt::format("StickyAttacker: a creature is removed: {}", why));
    // Reported only for a creature that never reached its first body point.
    if (state_ == StickyAttackerState::MovingToInitialTarget && config && removedListener) removedListener(*config);
    if (StickyAttackerPoseNodeFollower* anchor = stickyAttackerPoseNodeFollower.get()) engine::Destroy(&anchor->gameObject());
    if (engine::GameObject* node = attachedPoseNode.get()) {
        // Without this the body point would stay taken and refuse later creatures.
        if (auto* occupancy = node->GetComponent<ObjectLabel>()) occupancy->RemoveLabel(ObjectLabel::Key::Occupied);
    }
    engine::Destroy(&gameObject());
}

void StickyAttacker::OnFrame() {
    const glm::vec3 at = transform().position();
    // NaN fails every comparison, so finiteness is tested on its own. There is no upper limit on
    // y, so a creature flung high is kept; sideways it goes beyond 20.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || at.y < kFallOutY || std::abs(at.x) > 20.0f) {
        Remove("it fell out of the world");
    }
}

}  // namespace Fizzmoor::ShakeItOff
