#!/usr/bin/env python3
"""Writes the bundled pose recording of two players swinging both hands at their ice blocks.

Usage: make-swing-recording.py [OUTPUT]   (default: assets/poses/swing-two-players.json)

The recording is a 256 x 144 process frame at 30 poses per second, 8 s long, looping cleanly.
Player one stands in the left half, player two in the right. Each sweeps both wrists through
a figure of eight over the band where the blocks rest (the ice shelf of the game scene sits at
process-frame row 104); player one swings faster than player two, so the two players break
their ice at different rates and a game played on the recording has a winner. Each loop starts
with the players arriving: player two is not in the frame for 0.5 s and player one's arms are
not seen for 0.3 s, so hand activation waits. Then both stand still with their hands at their
sides until 2.5 s, each well inside their half of the frame, so the setup screen finds both in
their boxes, and start swinging by 3 s.
The output is the same on every run.
"""

import json
import math
import os
import sys

WIDTH, HEIGHT = 256, 144
FPS = 30
DURATION = 8.0

# Node order of the pose: nose, chest, right shoulder, right elbow, right wrist, left shoulder,
# left elbow, left wrist, right hip, right knee, right ankle, left hip, left knee, left ankle,
# right eye, left eye, right ear, left ear.
RIGHT_SHOULDER, RIGHT_ELBOW, RIGHT_WRIST = 2, 3, 4
LEFT_SHOULDER, LEFT_ELBOW, LEFT_WRIST = 5, 6, 7
ARM_NODES = (RIGHT_ELBOW, RIGHT_WRIST, LEFT_ELBOW, LEFT_WRIST)


def body(cx, t):
    """The still part of a standing player centred at column cx (a slight sway)."""
    sway = 1.5 * math.sin(2 * math.pi * t / 4.0)
    x = cx + sway
    return {
        0: (x, 28), 1: (x, 44),
        RIGHT_SHOULDER: (x - 13, 45), LEFT_SHOULDER: (x + 13, 45),
        # The feet stand a little above the bottom of the frame, so the shoes are seen whole.
        8: (x - 8, 84), 9: (x - 9, 106), 10: (x - 9, 129),
        11: (x + 8, 84), 12: (x + 9, 106), 13: (x + 9, 129),
        14: (x - 3, 25), 15: (x + 3, 25), 16: (x - 7, 27), 17: (x + 7, 27),
    }


def wrist(cx, t, period, reach, phase):
    """A figure of eight over the player's block band: across in x, down and up twice in y."""
    angle = 2 * math.pi * t / period + phase
    return (cx + reach * math.sin(angle), 86 + 17 * math.sin(2 * angle))


# Seconds of the loop in which the players stand with their hands at their sides, then blend into
# the swing.
REST_UNTIL, SWING_FROM = 2.5, 3.0


def blend(rest, swing, t):
    """The resting point until REST_UNTIL, the swing from SWING_FROM, eased in between."""
    a = min(1.0, max(0.0, (t - REST_UNTIL) / (SWING_FROM - REST_UNTIL)))
    a = a * a * (3 - 2 * a)
    return (rest[0] + (swing[0] - rest[0]) * a, rest[1] + (swing[1] - rest[1]) * a)


def player(cx, t, period, reach):
    nodes = body(cx, t)
    x = nodes[1][0]
    nodes[RIGHT_WRIST] = blend((x - 16, 88), wrist(cx, t, period, reach, 0.0), t)
    nodes[LEFT_WRIST] = blend((x + 16, 88), wrist(cx, t, period, reach, math.pi), t)
    for shoulder, elbow, hand in ((RIGHT_SHOULDER, RIGHT_ELBOW, RIGHT_WRIST), (LEFT_SHOULDER, LEFT_ELBOW, LEFT_WRIST)):
        sx, sy = nodes[shoulder]
        wx, wy = nodes[hand]
        # The elbow sits a little outside the middle of the arm.
        nodes[elbow] = ((sx + wx) / 2 + (4 if wx > sx else -4), (sy + wy) / 2 - 3)
    return nodes


def slot(nodes, hidden=()):
    out = []
    for index in range(18):
        if index in hidden:
            out.append(None)
            continue
        x, y = nodes[index]
        x = min(max(round(x), 0), WIDTH - 1)
        y = min(max(round(y), 0), HEIGHT - 1)
        out.append([x, y, 0.9])
    return {"nodes": out}


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join("assets", "poses", "swing-two-players.json")
    frames = []
    for i in range(int(DURATION * FPS)):
        t = i / FPS
        one = player(64, t, 2.0, 58)
        two = player(192, t, DURATION / 3, 52)
        slots = [
            slot(one, hidden=ARM_NODES if t < 0.3 else ()),
            slot(two) if t >= 0.5 else None,
        ]
        frames.append({"frameTime": round(t, 4), "slots": slots})
    recording = {"frameSize": [WIDTH, HEIGHT], "duration": DURATION, "frames": frames}
    os.makedirs(os.path.dirname(output) or ".", exist_ok=True)
    with open(output, "w") as f:
        json.dump(recording, f, separators=(",", ":"))
        f.write("\n")


if __name__ == "__main__":
    main()
