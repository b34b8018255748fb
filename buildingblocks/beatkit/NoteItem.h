#pragma once

#include <cstdint>

namespace Rhythm {

enum class NoteHitDirection : int32_t { Undefined = 0, Up = 1, Down = 2, Left = 3, Right = 4 };

// One note of a beatmap.
struct NoteItem {
    // Seconds from the start of the song.
    float startTimestamp = 0.0f;
    // The game lane; -1 where the format maps the beatmap lane to none.
    int32_t targetLane = 0;
    // Another note of the same list starts at exactly the same time.
    bool hasNoteWithSameTiming = false;
    // The player must not touch it.
    bool isAvoidNote = false;
    // Caught without moving to it.
    bool isForCatchInPlace = false;
    NoteHitDirection hitDirection = NoteHitDirection::Undefined;
    bool isHoldNote = false;
    bool isCrazyNote = false;
    // Seconds; 0 unless a hold note.
    float endTimestamp = 0.0f;
    // Largest delay (seconds) that still counts as a perfect hit; 0 when there is no perfect window.
    float delayThresholdForPerfect = 0.0f;

    friend bool operator==(const NoteItem&, const NoteItem&) = default;
};

}  // namespace Rhythm
