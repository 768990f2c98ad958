#!/usr/bin/env python3
"""Acceptance runs of the shipped motions on the real simulation server.

    SIM_PREFIX=/path/to/server/prefix python3 tests/acceptance/run_acceptance.py [scenario ...]
        [--runs 5] [--agent-port 3160] [--monitor-port 3260] [--rundir DIR]
        [--play-mode PlayOn|BeforeKickOff] [--realtime] [--noise SD]

Scenarios: stand, walk, walk35, walkback, walkhead, walkstop, walkswitch, uturnwalk (the
changes from circling the ball into the walk), turn, turnback (at the gain of a turn on the
spot), turn20, turnback20 (a final turn's gain), turn35,
turnback35, uturn, uturnback, kickleft, kickright, getupfront, getupback, getupfront30,
getupfront60, getupback30, getupback60, getupright, getupleft, getupbackright,
getupbackleft, getuptogether (two robots of one team that fell onto their backs close
enough to touch get up at once; each run takes the next of six placements), diveright,
diveleft (default: all), kickrange (KickRight over the places the skills kick from, a line
each) and play (vendrik-b itself, --binary). Each run starts a fresh server (18 x 12 field,
sync mode unless --realtime, ground truth, no beam noise) and one robot (two for
getuptogether) driven by simdriver.py, and prints one line per run and a summary with the mean
and the worst figure. The turns, get-ups and dives run in PlayOn unless --play-mode says
otherwise; the circling runs with a ball, in PlayOn. Without an installed server
(SIM_PREFIX unset or without bin/rcssserver3d) it says so and exits 0: CI has none.
"""

import argparse
import math
import os
import random
import statistics
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simdriver  # noqa: E402

ROOT = simdriver.ROOT
RUN_DIR = os.path.join(ROOT, "run")
# The play mode of the get-up and dive runs (--play-mode).
PLAY_MODE = "PlayOn"
# The noise of the get-ups after a tip-over (--noise): radians a second, and the runs so far,
# which seed it.
NOISE_SD = 0.0
noisy_runs = 0
# The walk-and-turn alternations draw their times from SEED and the runs before.
SEED = 1
walkturns_runs = 0


def start_standing(robot, x=-3.0, y=0.0, angle=0.0):
    """Beams the robot and brings it to Idle; the seconds Idle took, or None. Beamed in
    mid-step, the robot can tip over while it straightens, and a case that began lying
    would count that fall as its own: it is beamed again, up to three times."""
    for _ in range(3):
        robot.cycle()
        robot.wait(0.1)
        # Before kick-off a beam places the robot upright; waking it takes a joint moving.
        robot.queued = f"(beam {x} {y} {angle})"
        robot.cycle()
        robot.goto_state("Zero", 10, 5, limit=3)
        robot.wait(0.5)
        took = robot.goto_state("Idle", 10, 2, limit=5)
        if took is None or robot.upright():
            return took
    return None


# Where the walking scenarios keep the robot: clear of the goal behind the start, of the
# ball at the centre and of the touch lines. Walking on from case to case, one run of
# walkswitch ended in its own goal and fell there.
OPEN_X = (-7.5, -1.0)
OPEN_Y = 4.0


def keep_in_open(robot):
    """Beams a robot that has walked out of the open back to the start, standing."""
    p = robot.pos
    if p and not (OPEN_X[0] <= p[0] <= OPEN_X[1] and abs(p[1]) <= OPEN_Y):
        recover(robot)


def frame_delta(p0, h0, p1):
    """Displacement p1 - p0 in the robot's frame at the start: forward, left."""
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    c, s = math.cos(math.radians(h0)), math.sin(math.radians(h0))
    return dx * c + dy * s, -dx * s + dy * c


def watch(robot, seconds, track):
    """Runs `seconds`; whether the head ever came below 0.4 m (a fall), and the cycles in
    which the accelerometer alone would have read as fallen (steps jolt it)."""
    fell = False
    jolts = 0
    for _ in range(int(seconds / 0.02)):
        robot.cycle()
        if robot.pos and robot.pos[2] < 0.4:
            fell = True
        jolts += robot.fall_state() != 0
        track.append((robot.pos, robot.body_heading))
    return fell, jolts


def scenario_stand(robot, trainer):
    took = start_standing(robot)
    ok_idle = took is not None and took <= 3
    low = 9.0
    fell = False
    for _ in range(int(60 / 0.02)):
        robot.cycle()
        if robot.fall_state() != 0:
            fell = True
        if robot.pos:
            low = min(low, robot.pos[2])
    ok = ok_idle and not fell and low >= 0.45
    return ok, {"idle_s": took if took is not None else float("inf"), "min_head_z": low}


def turned(h0, track):
    """Degrees turned counter-clockwise from h0 along the headings of a track, counting
    whole turns (faster turns pass 180 degrees within a run)."""
    total, last = 0.0, h0
    for _, h in track:
        total += simdriver.wrap(h - last)
        last = h
    return total


def walk_like(robot, name, gain, seconds, forward, trainer=None, x=-3.0):
    start_standing(robot, x)
    if trainer is not None:
        enter_play_mode(robot, trainer)
    robot.wait(0.5)
    p0, h0 = robot.pos, robot.body_heading
    robot.player.request(name, gain, forward)
    track = []
    fell, jolts = watch(robot, seconds, track)
    fwd, left = frame_delta(p0, h0, robot.pos)
    robot.jolts = jolts
    return fell, fwd, left, turned(h0, track)


# The skills walk at gain 45 far from a target and 35 x distance near it; at either gain a
# walk must cover this in 10 s, drifting sideways at most SIDE_DRIFT_M.
WALK_FLOOR_M = 5.0
WALK_BACK_FLOOR_M = 3.0
SIDE_DRIFT_M = 0.5
# Before kick-off the server moves a robot that enters the opponent half back to x -2.5 (a
# walk from -3 that went faster than 0.3 m/s was measured as a few decimetres), so the walks
# start where the floor's distance and more fit before the halfway line forward, and before
# the own goal backward.
WALK_START_X = -8.0
WALK_BACK_START_X = -1.5


def walk_figures(robot, gain, forward, sweep=False):
    robot.sweeping = sweep
    fell, fwd, left, turned = walk_like(robot, "Walk", gain, 10, forward,
                                        x=WALK_START_X if forward else WALK_BACK_START_X)
    along = fwd if forward else -fwd
    floor = WALK_FLOOR_M if forward else WALK_BACK_FLOOR_M
    ok = not fell and along >= floor and abs(left) <= SIDE_DRIFT_M
    return ok, {"forward_m" if forward else "backward_m": along, "side_m": left,
                "turned_deg": turned, "fell": fell, "jolts": robot.jolts}


def scenario_walk(robot, trainer):
    return walk_figures(robot, 45, True)


def scenario_walk35(robot, trainer):
    return walk_figures(robot, 35, True)


def scenario_walkback(robot, trainer):
    return walk_figures(robot, 45, False)


def scenario_walkhead(robot, trainer):
    """The walk while the head control scans, swinging the neck from side to side."""
    return walk_figures(robot, 45, True, sweep=True)


def recover(robot):
    """After a fall: beamed and stood up again (the runs are before kick-off), so that the
    remaining cases still start from the walk."""
    return start_standing(robot) is not None


def walk_to_row(robot, gain, row, settle):
    """Walks forward at `gain` for at least `settle` seconds, then on until the walk plays
    `row`; whether the robot fell on the way."""
    robot.player.request("Walk", gain, True)
    fell, _ = watch(robot, settle, [])
    n = len(robot.player.store["Walk"].rows)
    for _ in range(2 * n):
        if robot.player.current_row == row:
            break
        fell |= watch(robot, 0.02, [])[0]
    return fell


# Where the walk is left: this many phases spread over one step cycle.
SWITCH_PHASES = 6


def phases(robot):
    n = len(robot.player.store["Walk"].rows)
    return [round(k * n / SWITCH_PHASES) % n for k in range(SWITCH_PHASES)]


def scenario_walkstop(robot, trainer):
    """Starts the walk from Idle and stops it into Idle (the pose skill at gain 10, tolerance
    5) at phases spread over a step cycle; each stop is held for 2 s."""
    start_standing(robot)
    falls = []
    for row in phases(robot):
        keep_in_open(robot)
        fell = walk_to_row(robot, 45, row, 2.0)
        took = robot.goto_state("Idle", 10, 5, limit=5)
        fell |= watch(robot, 2.0, [])[0] or took is None
        if fell:
            falls.append(row)
            recover(robot)
    return not falls, {"stops": SWITCH_PHASES, "falls": len(falls),
                       "fell_at_rows": ",".join(map(str, falls)) or "none"}


# The skills' changes away from the walk and back: a turn on the spot while walking (gain 25)
# and at the end (gain 20) in both directions, and circling the ball (gain 40).
SWITCHES = [("TurnRight", 25, True), ("TurnRight", 25, False), ("TurnRight", 20, True),
            ("UTurnRight", 40, True), ("UTurnRight", 40, False)]


def scenario_walkswitch(robot, trainer):
    """From the walk at gain 45 into each of SWITCHES at phases spread over a step cycle,
    2 s of it, and back into the walk for 2 s; falls counted per change, with where they
    happened: in the walk before, in the change to the other (in) or back (out)."""
    start_standing(robot)
    falls = {f"{name}{gain}{'' if forward else 'back'}": 0 for name, gain, forward in SWITCHES}
    where = []
    for name, gain, forward in SWITCHES:
        key = f"{name}{gain}{'' if forward else 'back'}"
        for row in phases(robot):
            keep_in_open(robot)
            stage = "walk" if walk_to_row(robot, 45, row, 1.5) else ""
            robot.player.request(name, gain, forward)
            if not stage and watch(robot, 2.0, [])[0]:
                stage = "in"
            robot.player.request("Walk", 45, True)
            if not stage and watch(robot, 2.0, [])[0]:
                stage = "out"
            if stage:
                falls[key] += 1
                where.append(f"{key}@{row}:{stage}")
                recover(robot)
    total = sum(falls.values())
    return total == 0, dict(falls, at=" ".join(where) or "none")


# The dribble's changes from circling the ball into a walk: the final walk at 40, the walk to
# the ball at 45 and 35 x its distance, the step in at 15.
UTURN_WALK_GAINS = (45, 40, 35, 15)


def scenario_uturnwalk(robot, trainer):
    """From Idle into UTurnRight at 40, both ways, for 1 s and a part of its cycle spread over
    the cycle, then the walk at each of UTURN_WALK_GAINS for 2 s and Idle; falls counted per
    change (before kick-off, so that a fallen robot is beamed up again)."""
    start_standing(robot)
    n = len(robot.player.store["UTurnRight"].rows)
    where = []
    for forward in (True, False):
        for gain in UTURN_WALK_GAINS:
            for k in range(SWITCH_PHASES):
                keep_in_open(robot)
                robot.player.request("UTurnRight", 40, forward)
                fell = watch(robot, 1.0 + 0.02 * n * k / SWITCH_PHASES, [])[0]
                robot.player.request("Walk", gain, True)
                fell |= watch(robot, 2.0, [])[0]
                fell |= robot.goto_state("Idle", 10, 2, limit=5) is None
                fell |= watch(robot, 1.0, [])[0]
                if fell:
                    where.append(f"{'' if forward else 'back'}{gain}@{k}")
                    recover(robot)
    changes = 2 * len(UTURN_WALK_GAINS) * SWITCH_PHASES
    return not where, {"changes": changes, "falls": len(where), "at": " ".join(where) or "none"}


def scenario_turnwalk(robot, trainer):
    """From Idle into TurnRight at 25, both ways, for 0 to 0.6 s (every 0.04 s), then the
    walk at 45 for 3 s: a walk to a point turns on the spot first, at kick-off and after a
    get-up, and the turn may have only begun; falls counted per start (before kick-off, so
    that a fallen robot is beamed up again)."""
    where = []
    for forward in (True, False):
        for k in range(16):
            hold = 0.04 * k
            start_standing(robot)
            robot.player.request("TurnRight", 25, forward)
            fell = watch(robot, 0.02 + hold, [])[0]
            robot.player.request("Walk", 45, True)
            fell |= watch(robot, 3.0, [])[0]
            if fell:
                where.append(f"{'' if forward else 'back'}{hold:.2f}")
    return not where, {"starts": 32, "falls": len(where), "at": " ".join(where) or "none"}


def scenario_walkturns(robot, trainer):
    """Walk and turn in turn, as a walk to a target that moves about makes them: the walk
    at 45 (forward or backward) for 0.4 to 1.6 s, then TurnRight at 25 either way for 0.3
    to 1.5 s, 60 times, with the head scanning; falls counted per alternation. Each run
    draws its own times and directions: the first from `--seed`, the next from one more."""
    global walkturns_runs
    rng = random.Random(SEED + walkturns_runs)
    walkturns_runs += 1
    start_standing(robot)
    falls = []
    for k in range(60):
        keep_in_open(robot)
        robot.sweeping = True
        forward = rng.random() < 0.6
        robot.player.request("Walk", 45, forward)
        where = "walk" if forward else "walkback"
        fell = watch(robot, rng.uniform(0.4, 1.6), [])[0]
        if not fell:
            where = "turn"
            robot.player.request("TurnRight", 25, rng.random() < 0.5)
            fell = watch(robot, rng.uniform(0.3, 1.5), [])[0]
        if fell:
            falls.append(f"{k}:{where}")
            robot.sweeping = False
            recover(robot)
    robot.sweeping = False
    return not falls, {"alternations": 60, "falls": len(falls), "at": " ".join(falls) or "none"}


# Turns on the spot play TurnRight at 25, final turns at 20; both are to make at least 30
# degrees a second and stay within 0.3 m of where they began.
TURN_SECONDS = 5
TURN_MIN_RATE = 30


def turn_on_spot(robot, trainer, gain, forward):
    fell, fwd, left, ccw = walk_like(robot, "TurnRight", gain, TURN_SECONDS, forward, trainer)
    drift = math.hypot(fwd, left)
    # Forward play turns clockwise, reversed play counter-clockwise.
    rate = (-ccw if forward else ccw) / TURN_SECONDS
    ok = not fell and rate >= TURN_MIN_RATE and drift <= 0.3
    return ok, {"deg_per_s": rate, "drift_m": drift, "fell": fell, "jolts": robot.jolts}


def scenario_turn(robot, trainer):
    return turn_on_spot(robot, trainer, 25, True)


def scenario_turnback(robot, trainer):
    return turn_on_spot(robot, trainer, 25, False)


def scenario_turn20(robot, trainer):
    return turn_on_spot(robot, trainer, 20, True)


def scenario_turnback20(robot, trainer):
    return turn_on_spot(robot, trainer, 20, False)


def scenario_turn35(robot, trainer):
    return turn_on_spot(robot, trainer, 35, True)


def scenario_turnback35(robot, trainer):
    return turn_on_spot(robot, trainer, 35, False)


# Circling the ball: the dribble plays UTurnRight at 40 with the ball about 0.3 m before the
# head, forward while the target lies left of the ball. Played forward the robot is to go
# round the ball counter-clockwise (stepping to its right while turning left), reversed
# clockwise, at 20 degrees a second or more, keeping the ball before it (the dribble turns to
# face a ball more than 21 degrees off) and within reach (0.55 m from the camera, kept up to
# 1.2 times that), and without pushing it away.
UTURN_SECONDS = 5
UTURN_BALL_AHEAD = 0.3
UTURN_MIN_RATE = 20


def ball_seen_from(pos, heading, ball):
    """The ball's horizontal distance and bearing (degrees, left positive) from the head."""
    dx, dy = ball[0] - pos[0], ball[1] - pos[1]
    return math.hypot(dx, dy), simdriver.wrap(math.degrees(math.atan2(dy, dx)) - heading)


def uturn(robot, trainer, forward):
    start_standing(robot)
    trainer.send("(playMode PlayOn)")
    robot.wait(0.3)
    p, h = robot.pos, robot.heading
    bx = p[0] + UTURN_BALL_AHEAD * math.cos(math.radians(h))
    by = p[1] + UTURN_BALL_AHEAD * math.sin(math.radians(h))
    trainer.send(f"(ball (pos {bx:.3f} {by:.3f} 0.042) (vel 0 0 0))")
    robot.wait(1.0)
    b0 = robot.ball

    def around():
        """The direction from the ball to the robot, degrees."""
        return math.degrees(math.atan2(robot.pos[1] - robot.ball[1], robot.pos[0] - robot.ball[0]))
    robot.player.request("UTurnRight", 40, forward)
    circled, last = 0.0, around()
    fell = False
    jolts = 0
    worst_bearing = 0.0
    far = 0.0
    for _ in range(int(UTURN_SECONDS / 0.02)):
        robot.cycle()
        if robot.pos[2] < 0.4:
            fell = True
        jolts += robot.fall_state() != 0
        now = around()
        circled += simdriver.wrap(now - last)
        last = now
        dist, bearing = ball_seen_from(robot.pos, robot.heading, robot.ball)
        worst_bearing = max(worst_bearing, abs(bearing))
        far = max(far, dist)
    dist, bearing = ball_seen_from(robot.pos, robot.heading, robot.ball)
    pushed = math.hypot(robot.ball[0] - b0[0], robot.ball[1] - b0[1])
    # Forward play circles counter-clockwise.
    rate = (circled if forward else -circled) / UTURN_SECONDS
    ok = (not fell and rate >= UTURN_MIN_RATE and pushed <= 0.1 and worst_bearing <= 21
          and dist <= 0.45)
    return ok, {"deg_per_s": rate, "ball_moved_m": pushed, "ball_m": dist,
                "ball_deg": bearing, "worst_ball_deg": worst_bearing, "farthest_m": far,
                "fell": fell, "jolts": jolts}


def scenario_uturn(robot, trainer):
    return uturn(robot, trainer, True)


def scenario_uturnback(robot, trainer):
    return uturn(robot, trainer, False)


def kick(robot, trainer, name, foot_y, ahead=0.2):
    """The ball set `ahead` metres before the head and `foot_y` to its left, then the kick
    as the skills play it; the ball's travel, its direction from the heading, and whether
    the robot is still upright 3 s after the kick."""
    start_standing(robot)
    trainer.send("(playMode PlayOn)")
    robot.wait(0.3)
    p, h = robot.pos, robot.heading
    c, s = math.cos(math.radians(h)), math.sin(math.radians(h))
    bx = p[0] + ahead * c - foot_y * s
    by = p[1] + ahead * s + foot_y * c
    trainer.send(f"(ball (pos {bx:.3f} {by:.3f} 0.042) (vel 0 0 0))")
    robot.wait(1.0)
    b0 = robot.ball
    robot.run_once(name, 100)
    robot.wait(3.0)
    b1 = robot.ball
    dist = math.hypot(b1[0] - b0[0], b1[1] - b0[1])
    direction = simdriver.wrap(math.degrees(math.atan2(b1[1] - b0[1], b1[0] - b0[0])) - h)
    up = robot.upright()
    ok = dist >= 3.0 and abs(direction) <= 20 and up
    return ok, {"ball_m": dist, "dir_deg": direction, "upright": up}


# The ball 0.2 m before the head and in line with the kicking foot (the feet are 0.055 m to
# each side of the torso).
def scenario_kickleft(robot, trainer):
    return kick(robot, trainer, "KickLeft", 0.055)


def scenario_kickright(robot, trainer):
    return kick(robot, trainer, "KickRight", -0.055)


# Where the skills kick: the ball within 0.55 m of the camera (0.66 m while the target is
# kept), which with the head 0.52 m up is 0.25 to 0.45 m ahead of the head, and up to about
# 20 degrees to the side.
KICK_RANGE_AHEAD = (0.15, 0.2, 0.25, 0.3, 0.35, 0.4)
KICK_RANGE_SIDE = (0.0, 0.055, 0.1)


def kick_range(args):
    """KickRight with the ball at each place of the range, towards the kicking foot's side,
    a fresh server each: one line per place; passes when the robot stayed up at every one."""
    cells = {}
    for ahead in KICK_RANGE_AHEAD:
        for side in KICK_RANGE_SIDE:
            _, figures = with_server(args, lambda robot, trainer: kick(
                robot, trainer, "KickRight", -side, ahead))
            cells[(ahead, side)] = figures
            print(f"  ahead {ahead:.3f} m, side {side:.3f} m: ball {figures['ball_m']:.2f} m "
                  f"at {figures['dir_deg']:+.1f} deg, "
                  f"{'upright' if figures['upright'] else 'FALLEN'}", flush=True)
    up = sum(1 for f in cells.values() if f["upright"])
    reached = sum(1 for f in cells.values() if f["ball_m"] >= 1.0)
    return up == len(cells), {"upright": f"{up}/{len(cells)}",
                              "ball_over_1m": f"{reached}/{len(cells)}"}


def enter_play_mode(robot, trainer):
    """Matches are played in PlayOn, where the server also judges self-collisions; the
    turns, get-ups and dives run in the mode given on the command line."""
    if PLAY_MODE != "BeforeKickOff":
        trainer.send(f"(playMode {PLAY_MODE})")
        robot.wait(0.1)


def get_up(robot, trainer, tilt, pose="Zero"):
    """Tips the standing robot over by driving the joints of `tilt` ({joint: degrees}) while
    `pose` holds the rest, lets it lie still for a second and then runs the get-up skill;
    the seconds from then until it stands (for 2 s)."""
    start_standing(robot)
    enter_play_mode(robot, trainer)
    tip_over([robot], tilt, pose)
    lying = robot.fall_state()
    if NOISE_SD > 0:
        global noisy_runs
        noisy_runs += 1
        # The first 3 s hold the way to the start pose and the first half of a get-up.
        robot.shake(NOISE_SD, 3.0, noisy_runs)
    took = stand_up_within(robot, 15)
    return took <= 15, {"lying_state": lying, "up_s": took, "tries": robot.get_ups}


def tip_over(robots, tilt, pose):
    """Drives the joints of `tilt` ({joint: degrees}) of every robot while `pose` holds the
    rest, then lets them lie still for a second. The first robot's `cycle` steps them all."""
    for r in robots:
        r.player.stop_action()
    robots[0].wait(0.2)
    for r in robots:
        r.player.request(pose, 40)
    for _ in range(150):
        for r in robots:
            r.extra = {j: (a - r.angles[j]) * 0.3 for j, a in tilt.items()}
        robots[0].cycle()
    for r in robots:
        r.extra = {}
        r.player.stop_action()
    robots[0].wait(1.0)


def stand_up_within(robot, seconds):
    """Calls the get-up skill every cycle for at most `seconds`; the seconds until the robot
    stood for 2 s, or infinity."""
    start = robot.steps
    stood_since = None
    while (robot.steps - start) * 0.02 < seconds:
        robot.get_up_if_needed()
        robot.cycle()
        if robot.upright():
            stood_since = stood_since if stood_since is not None else robot.steps
            if (robot.steps - stood_since) * 0.02 >= 2:
                return (stood_since - start) * 0.02
        else:
            stood_since = None
    return float("inf")


def pitch_fall(robot, trainer, ankle):
    """Both ankle pitches driven to `ankle` degrees, the rest held at Zero: positive tips the
    robot onto its front, negative onto its back."""
    return get_up(robot, trainer, {10: ankle, 20: ankle})


def side_fall(robot, trainer, roll):
    """In the stance with the arms down, as in play, both legs tilted `roll` degrees at the
    ankles and the torso as far again at the hips: positive tips the robot onto its left
    side, negative onto its right."""
    return get_up(robot, trainer, {11: roll, 21: roll, 7: -roll, 17: -roll}, pose="Idle")


def diagonal_fall(robot, trainer, roll, pitch=-30):
    """As `side_fall`, with the ankles also pitched `pitch` degrees: negative tips the robot
    over between its back and a side."""
    return get_up(robot, trainer, {10: pitch, 20: pitch, 11: roll, 21: roll, 7: -roll, 17: -roll},
                  pose="Idle")


def scenario_getupfront(robot, trainer):
    return pitch_fall(robot, trainer, 45)


def scenario_getupback(robot, trainer):
    return pitch_fall(robot, trainer, -45)


# The get-ups after falls with the ankles at other angles.
def scenario_getupfront30(robot, trainer):
    return pitch_fall(robot, trainer, 30)


def scenario_getupfront60(robot, trainer):
    return pitch_fall(robot, trainer, 60)


def scenario_getupback30(robot, trainer):
    return pitch_fall(robot, trainer, -30)


def scenario_getupback60(robot, trainer):
    return pitch_fall(robot, trainer, -60)


def scenario_getupright(robot, trainer):
    return side_fall(robot, trainer, -25)


def scenario_getupleft(robot, trainer):
    return side_fall(robot, trainer, 25)


# Falls between the back and a side, as when the walk fades into a turn.
def scenario_getupbackright(robot, trainer):
    return diagonal_fall(robot, trainer, -25)


def scenario_getupbackleft(robot, trainer):
    return diagonal_fall(robot, trainer, 25)


# Two robots that fell together after a collision lie close enough to touch. Each run of
# getuptogether takes the next placement of the second robot: metres ahead of and to the
# left of the first, and degrees turned from its heading.
TOGETHER = [(0.0, 0.2, 0), (-0.5, 0.0, 0), (0.3, 0.0, 0), (-0.3, 0.2, 0), (0.0, 0.2, 90),
            (0.0, 0.2, -90)]
together_runs = 0


def join_second(robot, unum):
    """A second robot of the same team on the server; from here on each `robot.cycle`
    steps both, one after the other."""
    stop = threading.Event()

    def step():
        while not stop.is_set():
            robot.cycle()
    stepper = threading.Thread(target=step)
    stepper.start()
    try:
        other = simdriver.Robot(robot.port, robot.files, unum=unum, joining=True)
    finally:
        stop.set()
        stepper.join()
    # It holds a perception the server sent while the first was still being stepped.
    other.cycle()
    alone = robot.cycle

    def both():
        alone()
        other.cycle()
    robot.cycle = both
    return other, alone


def get_up_for(robot, seconds, done, others_done, out):
    """The get-up skill called every cycle for `seconds`, then plain cycles until the other
    robot is done too, so that the sync-mode server keeps stepping both."""
    once = robot.get_up_once

    def first_noted():
        played = once()
        if played and "first" not in out:
            out["first"] = robot.upright()
        return played
    robot.get_up_once = first_noted
    try:
        out["up_s"] = stand_up_within(robot, seconds)
        done.set()
        while not others_done.is_set():
            robot.cycle()
        robot.cycle()
    finally:
        done.set()


def scenario_getuptogether(robot, trainer):
    """Both tipped onto their backs at once, beside, behind, ahead of or across each other,
    then both run the get-up skill at once; the seconds until each stands (for 2 s)."""
    global together_runs
    ahead, left, turn = TOGETHER[together_runs % len(TOGETHER)]
    together_runs += 1
    other, alone = join_second(robot, 2)
    try:
        other.queued = f"(beam {-3.0 + ahead} {left} {turn})"
        other.player.request("Idle", 10)
        start_standing(robot)
        enter_play_mode(robot, trainer)
        tip_over([robot, other], {10: -45, 20: -45}, "Zero")  # onto their backs, as pitch_fall
        lying = (robot.fall_state(), other.fall_state())
        # From here each robot is stepped by its own thread; the server keeps them in step.
        robot.cycle = alone
        done, other_done = threading.Event(), threading.Event()
        mine, theirs = {}, {}
        helper = threading.Thread(target=get_up_for, args=(other, 20, other_done, done, theirs))
        helper.start()
        get_up_for(robot, 20, done, other_done, mine)
        helper.join(timeout=60)
    finally:
        other.close()
    up = [f.get("up_s", float("inf")) for f in (mine, theirs)]
    ok = all(u <= 20 for u in up)
    return ok, {"placement": f"{ahead},{left},{turn}", "lying": lying,
                "first_stood": (bool(mine.get("first")), bool(theirs.get("first"))),
                "up_s": up[0], "other_up_s": up[1]}


def dive(robot, trainer, name, side):
    start_standing(robot)
    enter_play_mode(robot, trainer)
    robot.wait(0.5)
    p0, h0 = robot.pos, robot.heading
    took = robot.goto_state(name, 30, 5, limit=5)
    robot.wait(2.0)
    _, left = frame_delta(p0, h0, robot.pos)
    moved = side * left
    start = robot.steps
    up = False
    up_s = float("inf")
    while (robot.steps - start) * 0.02 < 30:
        robot.get_up_if_needed()
        robot.cycle()
        if robot.upright():
            since = (robot.steps - start) * 0.02
            robot.wait(2.0)
            if robot.upright():
                up = True
                up_s = since
                break
    ok = took is not None and took <= 2 and moved >= 0.3 and up
    return ok, {"posture_s": took if took is not None else float("inf"), "side_m": moved,
                "up": up, "up_s": up_s}


def scenario_diveright(robot, trainer):
    return dive(robot, trainer, "FallRight", -1)


def scenario_diveleft(robot, trainer):
    return dive(robot, trainer, "FallLeft", 1)


def authored(changes):
    """The files author.py would write with some of its parameters changed."""
    sys.path.insert(0, os.path.join(ROOT, "run", "tools"))
    import author
    for change in changes:
        key, _, value = change.partition("=")
        name, _, field = key.partition(".")
        if field:
            getattr(author, name)[field] = float(value)
        else:
            setattr(author, name, float(value))
    return author.build()


def play(args):
    """vendrik-b in a copy of the run directory against a real-time server (the shipped
    options.cfg has sync off): it joins, beams home before kick-off, then plays 60 s of
    PlayOn; passes when it is still running at the end."""
    import shutil
    import subprocess
    import tempfile
    import time
    server = simdriver.Server(args.prefix, args.agent_port, args.monitor_port, args.rundir,
                              simdriver.SIMSERVER, sync=False)
    work = tempfile.mkdtemp(prefix="vendrik-play-")
    proc = trainer = None
    try:
        shutil.copytree(args.run_dir, os.path.join(work, "run"))
        log = open(os.path.join(work, "player.log"), "w")
        proc = subprocess.Popen([args.binary, "--port", str(args.agent_port)],
                                cwd=os.path.join(work, "run"), stdout=log,
                                stderr=subprocess.STDOUT)
        time.sleep(5)
        trainer = simdriver.Trainer(args.monitor_port)
        trainer.send("(playMode PlayOn)")
        deadline = time.time() + 60
        while time.time() < deadline and proc.poll() is None:
            time.sleep(0.5)
        alive = proc.poll() is None
        return alive, {"running_after_60s": alive,
                       "exit": proc.returncode if not alive else "none"}
    finally:
        if trainer is not None:
            trainer.close()
        if proc is not None and proc.poll() is None:
            proc.kill()
            proc.wait()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


SCENARIOS = ["stand", "walk", "walk35", "walkback", "walkhead", "walkstop", "walkswitch",
             "uturnwalk", "turnwalk", "walkturns", "turn",
             "turnback", "turn20", "turnback20", "turn35", "turnback35", "uturn", "uturnback",
             "kickleft", "kickright", "getupfront", "getupback", "getupfront30", "getupfront60",
             "getupback30", "getupback60", "getupright", "getupleft", "getupbackright",
             "getupbackleft", "getuptogether", "diveright", "diveleft"]


def one_run(args, name):
    if name == "play":
        return play(args)
    if name == "kickrange":
        return kick_range(args)
    return with_server(args, globals()["scenario_" + name])


def with_server(args, scenario):
    """`scenario`(robot, trainer) on a fresh server."""
    server = simdriver.Server(args.prefix, args.agent_port, args.monitor_port, args.rundir,
                              simdriver.SIMSERVER, sync=not args.realtime)
    robot = trainer = None
    try:
        robot = simdriver.Robot(args.agent_port, args.files)
        trainer = simdriver.Trainer(args.monitor_port)
        return scenario(robot, trainer)
    finally:
        for closer in (robot, trainer):
            if closer is not None:
                try:
                    closer.close()
                except OSError:
                    pass
        server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("scenarios", nargs="*", default=SCENARIOS)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--agent-port", type=int, default=3160)
    parser.add_argument("--monitor-port", type=int, default=3260)
    parser.add_argument("--rundir", default=os.path.join(os.environ.get("TMPDIR", "/tmp"),
                                                         "vendrik-acceptance"))
    parser.add_argument("--run-dir", default=RUN_DIR, help="the run directory to test")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "dev", "vendrik-b"),
                        help="the program the play scenario starts")
    parser.add_argument("--author", action="append", default=[], metavar="NAME.KEY=VALUE",
                        help="play what run/tools/author.py writes with this parameter "
                             "changed (e.g. WALK.step=10) instead of the files on disk")
    parser.add_argument("--realtime", action="store_true",
                        help="a real-time server instead of sync mode (not deterministic: "
                             "the driver has to keep up with its cycles; the play scenario is "
                             "always real-time)")
    parser.add_argument("--play-mode", choices=["PlayOn", "BeforeKickOff"], default="PlayOn",
                        help="the play mode the turns, get-ups and dives run in (default PlayOn, as "
                             "in a match; the server judges self-collisions only then)")
    parser.add_argument("--noise", type=float, default=0.0, metavar="SD",
                        help="the get-ups after a tip-over add Gaussian noise of SD rad/s "
                             "(0.1 is like a match) to every arm and leg joint's speed for "
                             "their first 3 s, seeded by the run: the server alone plays a "
                             "motion the same way every run")
    parser.add_argument("--seed", type=int, default=1,
                        help="the first run's seed of the walkturns scenario's times and "
                             "directions (each further run takes the next)")
    args = parser.parse_args()
    global PLAY_MODE, NOISE_SD, SEED
    PLAY_MODE = args.play_mode
    NOISE_SD = args.noise
    SEED = args.seed
    args.files = authored(args.author) if args.author else simdriver.read_run_dir(args.run_dir)
    args.prefix = os.environ.get("SIM_PREFIX", "")
    if not args.prefix or not os.path.exists(os.path.join(args.prefix, "bin", "rcssserver3d")):
        print("skipped: no simulation server installed (set SIM_PREFIX)")
        return 0
    failed = 0
    for name in args.scenarios:
        results = []
        for run in range(args.runs):
            try:
                ok, figures = one_run(args, name)
            except (OSError, RuntimeError, ConnectionError, TypeError) as error:
                import traceback
                traceback.print_exc()
                ok, figures = False, {"error": str(error)}
            results.append((ok, figures))
            shown = " ".join(f"{k}={v:.2f}" if isinstance(v, float) else f"{k}={v}"
                             for k, v in figures.items())
            print(f"{name} run {run + 1}: {'pass' if ok else 'FAIL'} {shown}", flush=True)
        passes = sum(1 for ok, _ in results if ok)
        def number(v):
            return isinstance(v, (int, float)) and not isinstance(v, bool)
        keys = [k for k, v in results[0][1].items() if number(v)]
        summary = []
        for k in keys:
            values = [f[k] for _, f in results if number(f.get(k))]
            if values:
                summary.append(f"{k} mean {statistics.mean(values):.2f} "
                               f"min {min(values):.2f} max {max(values):.2f}")
        print(f"== {name}: {passes}/{len(results)} passed; " + "; ".join(summary), flush=True)
        failed += passes < len(results)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
