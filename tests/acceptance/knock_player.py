#!/usr/bin/env python3
"""vendrik-b knocked onto its back in play, on the real simulation server: its own get-up.

    SIM_PREFIX=/path/to/server/prefix python3 tests/acceptance/knock_player.py
        [--sync] [--knocks 20] [--opponents 0] [--binary build/ci/vendrik-b]
        [--agent-port 3540] [--monitor-port 3640]

A fresh server (18 x 12, no beam noise) and the scene of lone_player.py: a goalie and a field
player of one team (and, with --opponents N, N players of the other), each in its own copy
of run/ behind the match script's relay. After the kick-off, while the play mode is PlayOn,
the field player's relay takes its ankle pitches over now and then, driving both towards
-45 degrees, until the torso's accelerometer reads it tipped back; then the player has its
joints again, falls onto its back and gets up on its own, as after a fall in a match.
run_acceptance.py plays the get-ups as the player does; this runs the player itself.

Per knock: whether the head came below 0.3 m, and the seconds from the head's first reading
below 0.3 m (lying) to standing (head at or above 0.45 m for 2 s, within 25 s). A get-up
from the back takes about 5 s, and each try that leaves the robot lying about 5 s more.
Without an installed server it says "skipped" and exits 0.
"""

import argparse
import math
import os
import re
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simdriver  # noqa: E402
import team_match  # noqa: E402

TEAM, OTHER = "VendrikL", "VendrikR"
HJ = re.compile(r"\(HJ \(n (\w+)\) \(ax ([-\d.]+)\)\)")
ACC = re.compile(r"\(ACC \(n torso\) \(a ([-\d.e]+) ([-\d.e]+) ([-\d.e]+)\)\)")
# The ankle pitches taken over, by effector and perceptor, and where they are driven.
ANKLES = (("rle5", "rlj5"), ("lle5", "llj5"))
KNOCK_ANKLE_DEG = -45.0
# Handed back once the accelerometer's y reads this much (m/s^2): tipped about 30 degrees back.
TIPPED_Y = 5.0
FALLEN_Z, UP_Z, STAND_S, LIMIT_S = 0.3, 0.45, 2.0, 25.0


class KnockRelay(team_match.Relay):
    """The match script's relay, which can send its own joint speeds in place of the player's:
    `take_over` gives them from the latest angles and accelerometer, until it gives None and
    the relay hands the joints back. Only a relay made `knockable` reads those."""

    OWN_PROCESS = False

    def __init__(self, server_port, team):
        self.knockable = False
        self.take_over = None     # (angles, acc) -> command text, or None to hand back
        self.angles = {}
        self.acc = (0.0, 0.0, 9.81)
        super().__init__(server_port, team)

    def _perception(self, text):
        super()._perception(text)
        if not self.knockable:
            return
        with self.lock:
            for name, value in HJ.findall(text):
                self.angles[name] = float(value)
            m = ACC.search(text)
            if m:
                self.acc = tuple(float(v) for v in m.groups())

    def _outgoing(self, frame, text):
        with self.lock:
            command = self.take_over(dict(self.angles), self.acc) if self.take_over else None
            if command is None:
                self.take_over = None
                return frame
        # A sync-mode server still needs the player's (syn).
        body = (command + ("(syn)" if "(syn)" in text else "")).encode()
        return len(body).to_bytes(4, "big") + body


def tip_back(angles, acc):
    """Both ankle pitches driven towards KNOCK_ANKLE_DEG while the torso stands; None (the
    player's joints again) once it has tipped back."""
    if acc[1] > TIPPED_Y:
        return None
    return "".join(f"({effector} {(KNOCK_ANKLE_DEG - angles.get(sensor, 0.0)) * 0.3:.4f})"
                   for effector, sensor in ANKLES)


def server_time(relay):
    with relay.lock:
        return relay.now or 0.0


def head_z(relay):
    with relay.lock:
        return relay.head[2] if relay.head else 0.0


def play_mode(relay):
    with relay.lock:
        return relay.pm


def wait_server(relay, seconds, clock):
    """Waits `seconds` of server time; False if the server went silent."""
    start = server_time(relay)
    while server_time(relay) - start < seconds:
        if clock.silent_for() > 10:
            return False
        time.sleep(0.005)
    return True


def knock_once(field, clock, monitor):
    """One knock in PlayOn; (fell, seconds from lying to standing) or None if the play mode
    or the server did not allow it."""
    deadline = server_time(field) + 30
    while play_mode(field) != "PlayOn" or head_z(field) < UP_Z:
        if server_time(field) > deadline or clock.silent_for() > 10:
            return None
        # The half ends after 300 s of game time, and the server then waits before kick-off
        # for ever: kick off the second half.
        if play_mode(field) == "BeforeKickOff":
            monitor.send("(kickOff Left)")
            wait_server(field, 0.5, clock)
        time.sleep(0.01)
    with field.lock:
        field.take_over = tip_back
    start = server_time(field)
    while True:
        with field.lock:
            if field.take_over is None:
                break
        if server_time(field) - start > 3 or clock.silent_for() > 10:
            with field.lock:
                field.take_over = None
            return None
        time.sleep(0.002)
    released = server_time(field)
    lying = stood = None
    while server_time(field) - released < LIMIT_S:
        if clock.silent_for() > 10:
            return None
        z, now = head_z(field), server_time(field)
        if lying is None:
            if z < FALLEN_Z:
                lying = now
        elif z >= UP_Z:
            stood = stood if stood is not None else now
            if now - stood >= STAND_S:
                return True, stood - lying
        else:
            stood = None
        time.sleep(0.005)
    return lying is not None, math.inf


def one_session(args, prefix):
    work = tempfile.mkdtemp(prefix="vendrik-knock-")
    server = simdriver.Server(prefix, args.agent_port, args.monitor_port,
                              os.path.join(work, "server"), simdriver.SIMSERVER,
                              sync=args.sync, beam_noise=False)
    relays, procs, monitor, results = [], [], None, []
    try:
        monitor = simdriver.Trainer(args.monitor_port)
        clock = team_match.Clock(relays)
        if not team_match.join_players(args, work, [TEAM, TEAM] + [OTHER] * args.opponents,
                                       relays, procs, server, relay_type=KnockRelay):
            return results
        field = relays[1]
        field.knockable = True
        time.sleep(1.0)
        monitor.send("(kickOff Left)")
        if not wait_server(field, 6.0, clock):
            return results
        for k in range(args.knocks):
            result = knock_once(field, clock, monitor)
            if result is None:
                print(f"knock {k + 1}: not taken (play mode {play_mode(field)})", flush=True)
                if clock.silent_for() > 10:
                    team_match.report_stall(relays, "in play", server)
                    break
                continue
            fell, up = result
            results.append(result)
            print(f"knock {k + 1}: fell={fell} up_s={up:.2f}", flush=True)
            # Some play between knocks, so that each one finds the player doing something else.
            if not wait_server(field, 2.0 + 0.37 * (k % 7), clock):
                break
        return results
    finally:
        team_match.end_scene(monitor, procs, server, work, args.keep)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    team_match.add_player_options(parser, 3540, 3640)
    parser.add_argument("--knocks", type=int, default=20)
    parser.add_argument("--opponents", type=int, default=0, help="players of the other team")
    parser.add_argument("--keep", action="store_true", help="keep the players' directories")
    args = parser.parse_args()
    prefix = team_match.installed_server()
    if prefix is None:
        return 0
    results = one_session(args, prefix)
    falls = [up for fell, up in results if fell]
    if falls:
        finite = [up for up in falls if math.isfinite(up)]
        print(f"== {len(falls)} falls of {len(results)} knocks; standing within 6 s of lying in "
              f"{sum(up <= 6 for up in falls)}, within 25 s in {len(finite)}; up_s mean "
              f"{statistics.mean(finite) if finite else math.inf:.2f} min {min(falls):.2f} "
              f"max {max(falls):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
