/*
 * A test component that turns lifecycle hooks into text entries, so a test can compare their order
 * across objects with one expected list. Per-frame hooks are counted in every case but written
 * only when logFrames is set, which keeps long runs readable.
 */
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

#include <string>
#include <vector>

namespace engine::testing {

// Appends "<label>.<hook>" to a shared journal for every lifecycle hook.
class Recorder : public Component {
public:
    // Keeps a reference to the journal, which must outlive the component because teardown still
    // writes to it.
    Recorder(std::vector<std::string>& journal, std::string label) : journal_(journal), label_(std::move(label)) {}

    void OnCreated() override { Note("created"); }
    void OnActivated() override { Note("activated"); }
    void OnStarted() override { Note("started"); }
    void OnFrame() override {
        ++frames;
        if (logFrames) Note("frame");
    }
    void OnLateFrame() override {
        if (logFrames) Note("late");
    }
    void OnPhysicsStep() override {
        ++physicsSteps;
        if (logFrames) Note("physics");
    }
    void OnDeactivated() override { Note("deactivated"); }
    void OnDestroyed() override { Note("destroyed"); }
    void OnAppPauseChanged(bool paused) override { Note(paused ? "paused" : "resumed"); }

    int frames = 0;
    int physicsSteps = 0;
    bool logFrames = false;

private:
    void Note(const char* hook) { journal_.push_back(label_ + "." + hook); }
    std::vector<std::string>& journal_;
    std::string label_;
};

}  // namespace engine::testing
