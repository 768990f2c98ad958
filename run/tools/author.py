#!/usr/bin/env python3
"""Writes every run-time data file of the run directory from the parameters below.

    python3 run/tools/author.py            # rewrites the files under run/
    python3 run/tools/author.py --check    # fails when a file differs from what it would write

Nothing here is part of the programs. Angles are degrees in the robot's joint frame as the
server reports them; a trajectory row is played once per 20 ms cycle, and the player drives
every joint at (row angle + bias - measured angle) x gain / 100 radians per second.

Sign conventions of the simulated Nao as these motions use them (the walk, the turn, the
falls and the get-ups were checked on the server):
- hip pitch (joints 8, 18) positive swings the thigh forward, knee (9, 19) negative bends it,
  ankle pitch (10, 20) positive tilts the shank forward over the foot; a foot stays parallel
  to the torso's sole plane when ankle = -(hip + knee).
- hip roll (7, 17) and ankle roll (11, 21) positive turn the leg towards the robot's left
  (+y); a foot stays flat when ankle roll = -hip roll.
- shoulder pitch (2, 12) at 0 points the arm forward, -90 down along the body; shoulder roll
  (3, 13) spreads the arm away from the body with -95..0 on the right and 0..95 on the left.
"""

import argparse
import math
import os
import sys

# ---------------------------------------------------------------------------------------
# Joints

NAMES = [
    "NAO_HEAD_NECK", "NAO_NECK_TORSO",
    "NAO_RIGHT_TORSO_SHOULDER", "NAO_RIGHT_SHOULDER_UARM", "NAO_RIGHT_UARM_ELBOW",
    "NAO_RIGHT_ELBOW_LARM", "NAO_RIGHT_TORSO_HIP1", "NAO_RIGHT_HIP1_HIP2",
    "NAO_RIGHT_HIP2_THIGH", "NAO_RIGHT_THIGH_SHANK", "NAO_RIGHT_SHANK_ANKLE",
    "NAO_RIGHT_ANKLE_FOOT",
    "NAO_LEFT_TORSO_SHOULDER", "NAO_LEFT_SHOULDER_UARM", "NAO_LEFT_UARM_ELBOW",
    "NAO_LEFT_ELBOW_LARM", "NAO_LEFT_TORSO_HIP1", "NAO_LEFT_HIP1_HIP2",
    "NAO_LEFT_HIP2_THIGH", "NAO_LEFT_THIGH_SHANK", "NAO_LEFT_SHANK_ANKLE",
    "NAO_LEFT_ANKLE_FOOT",
]
LIMITS = [(-45, 45), (-120, 120),
          (-120, 120), (-95, 1), (-120, 120), (-1, 90), (-90, 1), (-45, 25), (-25, 100),
          (-130, 1), (-45, 75), (-25, 45),
          (-120, 120), (-1, 95), (-120, 120), (-90, 1), (-90, 1), (-25, 45), (-25, 100),
          (-130, 1), (-45, 75), (-45, 25)]
INDEX_TO_JOINT = [2, 12, 3, 13, 4, 14, 5, 15, 6, 16, 7, 17, 8, 18, 9, 19, 10, 20, 11, 21]

# Joint numbers by side: R[...] and L[...] with the same key are twins.
R = dict(sh_pitch=2, sh_roll=3, el_yaw=4, el_roll=5, hip_yaw=6, hip_roll=7, hip=8, knee=9,
         ankle=10, ankle_roll=11)
L = dict(sh_pitch=12, sh_roll=13, el_yaw=14, el_roll=15, hip_yaw=16, hip_roll=17, hip=18,
         knee=19, ankle=20, ankle_roll=21)
# The joints the external optimiser's stream sets; the bias leaves them alone.
STREAM_JOINTS = (8, 18, 9, 19, 10, 20)


def posture(**sides):
    """A full posture from named values; `both_x` sets the twins alike, `left_x`/`right_x`
    one side. Every joint not named is 0."""
    p = [0.0] * 22
    for key, value in sides.items():
        side, _, part = key.partition("_")
        if side in ("both", "left"):
            p[L[part]] = float(value)
        if side in ("both", "right"):
            p[R[part]] = float(value)
        if side not in ("both", "left", "right"):
            raise KeyError(key)
    return p


def mirror(p):
    """The left-right mirror of a posture: twins swap, and the roll and yaw joints change
    sign (they turn towards the other side)."""
    q = [0.0] * 22
    for part in R:
        sign = -1.0 if part in ("sh_roll", "el_yaw", "el_roll", "hip_roll", "ankle_roll") else 1.0
        q[L[part]] = sign * p[R[part]]
        q[R[part]] = sign * p[L[part]]
    return q


def blend(a, b, t):
    return [x + (y - x) * t for x, y in zip(a, b)]


def keyframes(start, frames):
    """Rows from `start` through each (posture, rows) frame, eased in and out."""
    rows, current = [], start
    for target, count in frames:
        for i in range(1, count + 1):
            t = i / count
            rows.append(blend(current, target, 0.5 - 0.5 * math.cos(math.pi * t)))
        current = target
    return rows


# ---------------------------------------------------------------------------------------
# Postures

ZERO = [0.0] * 22

# Stance: knees a little bent, arms down and slightly spread so the hands clear the hips.
IDLE_CROUCH = 25.0
IDLE = posture(both_hip=IDLE_CROUCH, both_knee=-2 * IDLE_CROUCH, both_ankle=IDLE_CROUCH,
               both_sh_pitch=-90, left_sh_roll=12, right_sh_roll=-12)

# Lying on the back: legs straight, arms down along the body.
STRAIGHT = posture(both_sh_pitch=-90, left_sh_roll=5, right_sh_roll=-5)

# Lying on a side: the arms swing back behind the body and the legs take the stance, and the
# robot rolls onto its front, where the get-up skill reads the fall state (while the body is
# still rolling) and plays StandFront. An arm swung forward rolls it the other way: the arm
# underneath sweeps the ground in front of the chest and levers the body onto its back (arms
# at 120, as this posture had, did so after every fall onto a side from the stance, and
# StandBack then took 7.4 s in all). Found on the server after falls onto either side from the
# stance and after either dive (both with the arms down): with the arms at -120 it lay on its
# front 0.8 s after the posture was reached, with the hips at -20 or at the stance's 25,
# with the hips at -25 and the knees at -130, and with the arms spread to 90 as well
# (slower); with the legs folded forward (hips 90, knees -130, or the fold of StandFront) it
# rolled onto its back. The legs
# in the stance and the arms 30 degrees from it leave little for the Idle pose that StandFront
# first goes to: about 4.4 s from the fall to standing instead of 7.4 (side) and 6.3 (dive).
CROSS_POSE = dict(arm=-120.0, arm_roll=12.0, hip=IDLE_CROUCH, knee=-2 * IDLE_CROUCH,
                  ankle=IDLE_CROUCH)


def cross():
    c = CROSS_POSE
    return posture(both_sh_pitch=c["arm"], left_sh_roll=c["arm_roll"], right_sh_roll=-c["arm_roll"],
                   both_hip=c["hip"], both_knee=c["knee"], both_ankle=c["ankle"])

# Goalie dive to the right: both legs swing to the robot's left under the body, so the torso
# drops to the right, and the arms stay down along the body as in the stance, so the robot
# lies flat on its side (an arm held out sideways props it up at an angle the fall state reads
# as upright). With the right arm up past the head, as the dive had, the robot lay on it, and
# the Cross posture swept it down through the ground in front of the chest and rolled the
# robot onto its back (or, with the arms at 120 in Cross, onto its front but 6.3 s from the
# dive to standing). With the arms down the posture is reached in 0.26 s instead of 0.64, the
# robot slides 0.7 m to the side as before, and it stands 4.4 s after the get-up starts. With
# the right arm behind the body (-120) it landed on its front (standing 3.8 s later).
FALL_RIGHT = posture(both_hip_roll=25, left_hip_roll=40, both_sh_pitch=-90, left_sh_roll=12,
                     right_sh_roll=-12, both_hip=10, both_knee=-20, both_ankle=10)
FALL_LEFT = mirror(FALL_RIGHT)


# ---------------------------------------------------------------------------------------
# Gaits: one parametric step cycle for walking, turning, side steps and circling.

def _lift(phase, stance):
    """A foot's lift (0 to 1) at a phase of its cycle: it swings first, then stands."""
    swing_len = 2 * math.pi * (1 - stance)
    return math.sin(math.pi * phase / swing_len) if phase < swing_len else 0.0


def gait(period, side=0.0, lift=20.0, sway=6.0, crouch=IDLE_CROUCH, lean=0.0, yaw=0.0,
         yaw_leg=1.0, yaw_pitch=0.0, stance=0.5, shift=0.0):
    """One continuous step cycle of `period` rows on the spot (the walk is stride_gait's),
    starting at the stance.

    side: hip roll amplitude of the swing leg, stepping to the right;
    shift: hip roll amplitude with which each leg moves to the right while it swings and
    back while it stands, so the stance legs carry the body to the right (reversed play to
    the left); the legs stand that much wider, so that they never close in on each other;
    lift: knee bend of the swing leg; sway: hip roll that moves the torso over the stance
    foot; lean: hip pitch added to both legs (torso forward); yaw: hip yaw (negative) that
    one leg (yaw_leg 1 the left, -1 the right) opens while it swings and closes while it
    stands, turning the body; stance: the part of the cycle each foot stands (above 0.5 both
    feet stand between the steps)."""
    rows = []
    period = int(period)
    for i in range(period):
        phi = 2 * math.pi * i / period
        p = posture(both_sh_pitch=-90, left_sh_roll=12, right_sh_roll=-12)
        # The left leg swings while sin(phi) > 0, the right one half a cycle later.
        for side_name, joints, phase in (("left", L, phi), ("right", R, phi + math.pi)):
            swing = _lift(phase % (2 * math.pi), stance)
            knee = -2 * crouch - lift * swing
            hip = crouch + lean + lift * swing / 2
            p[joints["hip"]] = hip
            p[joints["knee"]] = knee
            p[joints["ankle"]] = -(hip - lean + knee)
            # Side step: each swing leg reaches to the right, the right one opening outwards
            # and the left one closing after it.
            roll = -side * swing
            outward = 1 if side_name == "left" else -1
            roll += shift * (math.cos(phase) + outward)
            p[joints["hip_roll"]] = roll
            p[joints["ankle_roll"]] = -roll
            # yaw_leg 0: both hips open together while the left leg swings; on the server
            # these rows turn clockwise played forward and counter-clockwise played backward.
            if yaw_leg == 0 or (yaw_leg > 0) == (side_name == "left"):
                opening = yaw * (1 - math.cos(phi if yaw_leg == 0 else phase)) / 2
                p[joints["hip_yaw"]] = -opening
                # The yaw joint's axis is tilted: opening it also tips the leg, which the
                # hip pitch takes back.
                p[joints["hip"]] += yaw_pitch * opening
        # Sway: the torso moves over the stance foot; with the left leg in the air the
        # feet go to the left (positive roll).
        s = sway * math.sin(phi - math.pi * (0.5 - stance))
        for joints in (L, R):
            p[joints["hip_roll"]] += s
            p[joints["ankle_roll"]] -= s
        rows.append(p)
    return rows


# The leg of the simulated Nao as its robot description builds it: the hip pitch and roll
# turn about one point, the knee sits 0.12 m below it and the ankle 0.10 m below the knee.
THIGH = 0.12
SHANK = 0.10


def leg_angles(x, y, z):
    """Hip roll, hip pitch and knee (degrees) that put the ankle x ahead of, y to the left
    of and z below the hip; the leg stretches no further than it reaches."""
    roll = math.atan2(y, z)
    down = math.hypot(y, z)
    reach = min(math.hypot(x, down), THIGH + SHANK - 1e-6)
    bend = math.acos((THIGH ** 2 + SHANK ** 2 - reach ** 2) / (2 * THIGH * SHANK))
    # The knee bends backwards, so the thigh points ahead of the hip-to-ankle line.
    thigh = math.acos((THIGH ** 2 + reach ** 2 - SHANK ** 2) / (2 * THIGH * reach))
    return (math.degrees(roll), math.degrees(math.atan2(x, down) + thigh),
            -(180 - math.degrees(bend)))


def _swing_path(s, reach, land):
    """Forward position of a swinging foot at s (0 to 1) of its swing, from `reach` behind
    the hip to `reach` ahead, leaving and landing at `land` (its speed relative to the hip
    over the swing, negative: moving back as the stance foot does)."""
    return (-reach * (2 * s ** 3 - 3 * s ** 2 + 1) + reach * (3 * s ** 2 - 2 * s ** 3)
            + land * (s ** 3 - 2 * s ** 2 + s) + land * (s ** 3 - s ** 2))


def stride_gait(period, step, lift, height, sway=0.0, lean=0.0, stance=0.6, arm_swing=0.0,
                yaw=0.0, toe=0.0):
    """One continuous step cycle of `period` rows whose feet follow a path planned in metres
    below the hips, played through the legs' inverse kinematics.

    step: metres the body travels per step (half a cycle); each stance foot moves back
    under the hip at that speed, the hip at `height` metres above the ankle all along;
    stance: the part of the cycle each foot stands (above 0.5 both stand between steps);
    the swing foot rises `lift` metres along a smooth arc, parallel to the ground, and comes
    down where the body will be over it with no speed over the ground, so it neither brakes
    nor pushes when it lands; sway: metres both feet move sideways, so that the torso is
    over the standing foot in the middle of each single support; lean: hip pitch (degrees)
    that tips the torso forward over the feet; arm_swing: shoulder pitch (degrees) each arm
    swings against its leg; yaw: both hip yaws go to -yaw degrees while the left leg swings
    and back to 0 while it stands, as the turn on the spot opens them; toe: degrees taken
    off the left hip yaw all along (its range ends at +1). The last two trim a walk that
    veers: yaw turns a forward walk one way and a reversed one the other."""
    rows = []
    period = int(period)
    reach = step * stance
    # The stance foot's speed relative to the hip, in reach per unit of swing.
    land = -2 * reach * (1 - stance) / stance
    for i in range(period):
        phi = 2 * math.pi * i / period
        p = posture(both_sh_pitch=-90, left_sh_roll=12, right_sh_roll=-12)
        # The torso over the right foot while the left one swings, the feet to the left.
        y = sway * math.sin(phi - math.pi * (0.5 - stance))
        for joints, phase in ((L, phi), (R, phi + math.pi)):
            u = (phase % (2 * math.pi)) / (2 * math.pi)
            if u < 1 - stance:
                s = u / (1 - stance)
                x = _swing_path(s, reach, land)
                z = height - lift * (1 - math.cos(2 * math.pi * s)) / 2
            else:
                x = reach - 2 * reach * (u - (1 - stance)) / stance
                z = height
            roll, hip, knee = leg_angles(x, y, z)
            p[joints["hip_roll"]] = roll
            p[joints["ankle_roll"]] = -roll
            p[joints["hip"]] = hip + lean
            p[joints["knee"]] = knee
            p[joints["ankle"]] = -(hip + knee)
            p[joints["sh_pitch"]] = -90 - arm_swing * x / reach if reach else -90
            if yaw:
                p[joints["hip_yaw"]] = -yaw * (1 - math.cos(phi)) / 2
            if toe and joints is L:
                p[joints["hip_yaw"]] -= toe
        rows.append(p)
    return rows


# The walk: the feet follow a path planned in metres below the hips (stride_gait). The
# former walk drove the hip, knee and ankle pitches directly (a knee bend to lift, the
# hip pitch to reach; period 20, 12 degrees, knees at 72): 3.09 m in 10 s at gain 45 and
# 2.97 at 35 on the server. Traced per cycle, its stance feet stood on their inner edge
# and heel corners (the centre of pressure at the sole's edge, so little grip against
# turning), and at each change of feet the trailing foot dragged along the ground, barely
# loaded, with up to 30 N backwards while the heading spun at up to 190 degrees a second;
# longer steps made it worse. Here each stance foot moves back under a hip held at one
# height, the swing foot comes down flat with no speed over the ground, the torso leans 3
# degrees forward and the arms swing against the legs. Found by a search on the server
# (10 s walks, then the stops and the changes to the turns and the circling), leaning
# 9.3: 6.14 m at gain 45 and 5.71 at 35 (0.4 m or less to the side), 6.15 with the head
# scanning, 5.79 backward; no fall in the 6 stops or the 30 changes to and from the
# turns, 1 of the 48 changes from the circling (reversed, into the walk at 45). Steps of
# 0.103 m made 6.85 m but drifted 0.65 m to the side at 35; the drift to the side is
# sensitive to every parameter (0.0059 m of sway instead of 0.0067 drifted 1.08 m).
# Leaning 9.3 degrees, the walk started from a turn on the spot just begun fell in 27 of
# 32 starts (turnwalk); at 3 degrees in none, but it drifts 0.6 to 1 m to the side in 10
# s at gain 35, backward and with the head scanning. A grid over the lean (2 to 7), the
# arm swing (12 to 24) and the sway found the turnwalk falls growing with the lean (7 at
# 5, 12 at 6, 22 at 7); at 3 degrees no setting kept all four walks within 0.5 m to the
# side (the forward walk drifted 0.3 to 1.4 m), while at 4.5 degrees with the arms
# swinging 18 to 22 the forward walk stays near 0.4 m: leaning 4.5 with an arm swing of
# 21 met every walk's bound with no fall in the starts, the stops or the changes. In
# matches of three against three it did worse, though: 15 to 18 falls a match (5 sync
# matches, mean 16.2) against 11 to 17 leaning 3 (6 matches, mean 14.3), 4 of 20 field
# players upright in 90 per cent of PlayOn against 11 of 24; leaning 2.5, 13 to 20 falls
# (5 matches, mean 17.2). The walk keeps its lean of 3 degrees. Leaning 3, every walk
# veered counter-clockwise on the server, by 3 to 17 degrees in 10 s (most backward and
# with the head scanning). The hip yaws trim it: the left one held at +0.5 degrees (toe
# -0.5) and both going to +0.1 while the left leg swings (yaw -0.1). Beamed at eight
# headings, the four 10 s walks then kept within 0.37 m of their line (0.12 at 35, 0.06
# to 0.22 backward, 0.12 scanning), at the same speed. A yaw of -0.07, -0.15 or +0.1
# veered 0.8 to 1.1 m again; a toe of -0.7 drifted 0.7 to 1.8 m forward or backward. The
# starts from the turns, the changes and the stops fell as often as untrimmed (2 of 62 in
# both), in match-like alternations 36 falls against 40; in 9 sync matches 10 to 22 falls
# (mean 16.6) against 12 to 23 (mean 17.0) in 6 untrimmed, and against the untrimmed walk
# in 6 matches the trimmed team scored 3 goals to 2 and fell 53 times to 50.
WALK = dict(period=16, step=0.0938, lift=0.0406, height=0.1754, sway=0.0067, lean=3.0,
            stance=0.5305, arm_swing=16.3636, toe=-0.5, yaw=-0.1)
# Turning on the spot: both hip yaws open while one leg swings and close while it stands, so
# each stance leg in turn carries the body round; the gait turns counter-clockwise and
# TurnRight is its mirror. The skills play it at 20 (final turn) and 25 (turn on the spot).
# Measured on the server (PlayOn, 5 s): with the knees lifting 14 degrees the swing foot
# dragged and the turn was 15 to 17 degrees a second, at some settings even the wrong way;
# lifted 20 and more the turn follows the hips. A random search over period, yaw, lift,
# sway, lean and yaw_pitch found these: clockwise 43, 38 and 46 degrees a second at gains
# 20, 25 and 35, as fast counter-clockwise reversed, with 0.05 to 0.07 m drift. Faster
# settings (80 degrees a second) exist, but the skills stop a turn at 10.5 degrees from the
# bearing and the fade-out goes on turning.
# The turns crouch between the stance (25) and the walk (36.1): changing between postures
# of different depth rocks the body as it sinks or rises. Measured on the server: the walk
# started from the circling fell in 7 of 288 changes instead of 13 (every phase of the
# circling, three start times, both ways, at the dribble's four gains), the changes between
# the walk and the turns as before (4 of 90); the turns at 20 and 25 went 43 to 46 degrees a
# second instead of 38 to 43, at 35 41 instead of 46; the circling 22 to 23 degrees a second
# with the ball up to 30 degrees off instead of 18; a lone field player scored in each of 8
# runs, at 72 to 88 s.
TURN_CROUCH = 30.5
TURN = dict(period=24, lift=21.0, sway=8.5, lean=4.5, yaw=22.0, yaw_leg=0,
            yaw_pitch=-0.6, crouch=TURN_CROUCH)
# Circling the ball: the dribble plays it at 40 with the ball about 0.3 m before the head,
# forward while the target lies left of the ball. Only moving round the ball changes the
# bearing of the target against the ball's, so the robot steps to its right (shift) while
# the turning gait turns it counter-clockwise, at a sideways speed of the turn rate times
# 0.3 m. Reversed play steps left and turns clockwise. Measured on the server: the former
# circling (swing legs reaching out, one hip yaw) turned 10 degrees a second round the ball
# and pushed it 0.19 m forward, reversed 3 degrees a second with the ball 120 degrees off;
# side steps need the feet lifted 20 degrees or more. Found by random search with the ball
# placed 0.3 m ahead: about 26 degrees a second round the ball both ways, the ball kept
# within 8 degrees of straight ahead at 0.32 m and never touched; with the ball at 0.22 or
# 0.4 m it still circles at 23 to 29 degrees a second, but the ball swings up to 25 degrees
# off. The walk that follows the circling (the dribble changes between them all the time)
# fell in 9 to 13 of 96 changes (6.5 degrees of sway, 5.5 of shift); with more sway and less
# shift, in 3 to 6, for 24 degrees a second round the ball, within 18 degrees of ahead. Less
# yaw or shift still fell less but circled slower than 20 degrees a second or let the ball
# swing 30 degrees off.
UTURN = dict(period=24, lift=22.5, sway=8.0, lean=2.5, yaw=10.0, yaw_leg=0, yaw_pitch=-0.6,
             shift=4.5, crouch=TURN_CROUCH)
SIDE = dict(period=36, side=8.0, lift=14.0, sway=6.0, lean=4.0)


# ---------------------------------------------------------------------------------------
# One-shot motions

# Forward kick with the right foot (KickLeft is its mirror): the hip roll that moves the
# torso over the left foot, the kicking leg's hip and knee when lifted, drawn back and swung
# through, and the rows each phase takes. The player starts a trajectory at gain 0 and
# raises it by 2 a cycle, and the server answers a cycle late, so a joint settles only
# below a gain of about 87 (its correction per cycle is gain / 100 x 1.15 of its error):
# played from row 44 on, at 88 to 100, every joint rocked and on one leg the robot spun on
# its stance foot (11 degrees in the old 78-row kick) or fell. So the kick is over within
# 48 rows and leaves settling into Idle to the skill's post-pose at gain 10. The leg swings
# from lifted, not from behind the body: a swing from behind scuffed the ground and spun
# the robot on its stance foot. The stance shank reaches 8 degrees forward; more tipped the
# robot forward, and a lower stance reached less far. Found by trial on the server, the ball
# ahead of the head: at 0.2 m it goes 3.07 m within 1 degree of the heading in sync mode
# and in real time (the old kick 2.58 m at 6 degrees), at 0.25 m 1.7 m; from 0.3 m on the
# foot no longer reaches it. A step towards the ball before the swing spun the robot on
# its stepping foot and it fell.
# In matches about one kick in eleven ended in a fall (29 of 321 in 24 sync matches, 16
# onto the front, 13 onto the back), while alone on the field none did. That count put no
# other robot within 0.7 m of any of them, but it compared the right team's positions
# without turning them into the left team's frame, and two robots only at views of the same
# instant: in one frame and at each robot's nearest view, 34 of the 38 kick falls of 48
# traced sync matches had another head within 0.7 m half a second before.
# With every joint's speed scattered by 0.1 rad/s over the kick, as a match scatters a
# get-up, the shift of 18 fell in 31 of 96 kicks, 17 in 6 of 48, 16 in 14 of 80, 15 in 9
# of 72, 14 in 2 of 32; from 21 on every one fell. Standing still, 15 to 18 send a ball
# before the foot 3.09 m (14 2.96 m). But a smaller shift sends a ball between the feet
# further off the heading (at 16, 25 degrees instead of 8), and in 48 traced sync matches
# at 16 a kick still fell 52 times in 689 (7.5 per cent), the field players fell no less
# (0.52 a minute) and a lone field player scored in 8 of 11 sync runs (10 of 11 at 18, in
# this session and the last): the shift stays at 18.
KICK = dict(shift=18.0, lift_hip=35.0, lift_knee=-70.0, back_hip=35.0, back_knee=-70.0,
            through_hip=80.0, through_knee=-10.0, swing_roll=-14.0, lean=0.0, reach=8.0,
            t_shift=18, t_lift=8, t_back=6, t_through=4, t_hold=2, t_return=5, t_settle=0)


def kick_right():
    """Right-foot kick from Idle back to Idle: weight onto the left leg, lift, draw back,
    swing through, and back."""
    k = KICK
    weight_left = list(IDLE)
    # Feet to the robot's right puts the torso over the left foot.
    for j in (R, L):
        weight_left[j["hip_roll"]] = -k["shift"]
        weight_left[j["ankle_roll"]] = k["shift"]
        weight_left[j["hip"]] += k["lean"]
    # Reaching: the stance shank tilts forward and the hip takes it back, so the upright
    # torso moves towards the ball.
    weight_left[L["ankle"]] += k["reach"]
    weight_left[L["hip"]] -= k["reach"]

    def leg(hip, knee):
        p = list(weight_left)
        # The kicking leg swings under its hip, not out with the stance leg's roll.
        p[R["hip_roll"]] = k["swing_roll"]
        p[R["ankle_roll"]] = -k["swing_roll"]
        p[R["hip"]] = hip
        p[R["knee"]] = knee
        p[R["ankle"]] = -(hip + knee)
        return p
    lifted = leg(k["lift_hip"], k["lift_knee"])
    back = leg(k["back_hip"], k["back_knee"])
    through = leg(k["through_hip"], k["through_knee"])
    t = {key: int(v) for key, v in k.items() if key.startswith("t_")}
    return keyframes(IDLE, [(weight_left, t["t_shift"]), (lifted, t["t_lift"]),
                            (back, t["t_back"]), (through, t["t_through"]),
                            (through, t["t_hold"]), (lifted, t["t_return"]),
                            (weight_left, t["t_return"]), (IDLE, t["t_settle"])])


def side_kick_right():
    """Kicks a ball beside the right foot out to the right: weight on the left leg, then the
    right leg swings outwards."""
    shift = 14.0
    weight_left = list(IDLE)
    for j in (R, L):
        weight_left[j["hip_roll"]] = -shift
        weight_left[j["ankle_roll"]] = shift
    lifted = list(weight_left)
    lifted[R["knee"]] = -2 * IDLE_CROUCH - 25
    lifted[R["hip"]] = IDLE_CROUCH + 12
    lifted[R["ankle"]] = -(lifted[R["hip"]] + lifted[R["knee"]])
    inside = list(lifted)
    inside[R["hip_roll"]] = 10
    outside = list(lifted)
    outside[R["hip_roll"]] = -40
    return keyframes(IDLE, [(weight_left, 40), (lifted, 20), (inside, 15), (outside, 6),
                            (outside, 6), (lifted, 20), (weight_left, 20), (IDLE, 40)])


def kick_start():
    """A kick-off tap: a short forward push of the right foot without a draw-back."""
    shift = 12.0
    weight_left = list(IDLE)
    for j in (R, L):
        weight_left[j["hip_roll"]] = -shift
        weight_left[j["ankle_roll"]] = shift
    lifted = list(weight_left)
    lifted[R["hip"]] = IDLE_CROUCH + 10
    lifted[R["knee"]] = -2 * IDLE_CROUCH - 20
    lifted[R["ankle"]] = -(lifted[R["hip"]] + lifted[R["knee"]])
    tap = list(lifted)
    tap[R["hip"]] = 45
    tap[R["knee"]] = -30
    tap[R["ankle"]] = -15
    return keyframes(IDLE, [(weight_left, 35), (lifted, 15), (tap, 10), (lifted, 15),
                            (weight_left, 15), (IDLE, 35)])


# Getting up from the front (StandFront; StandBack ends the same way). Arms forward of the
# head push the chest up; the legs fold under the hips with the hip yaw-pitch joints opened
# (knees apart), which brings the feet further forward than the hip pitch's 100 degrees
# alone; the arms then swing back so that the body settles onto the feet in a deep squat,
# the hip yaw-pitch closes part way, and the body rises to the stance. Found by trial on the
# server at gain 15: the hip yaw-pitch opened between 50 and 70 degrees in the fold and
# between 20 and 30 in the squat, the arms between -20 and -45, all stood up; closed to 40 in
# the squat it fell forward again. The phases are as short as the server allows at gain 15:
# the skill returns (standing) 4.3 s after it starts on a robot lying on its front (9.2 s
# with every phase twice as long or more). What sets the limit is the fold: the hip pitch
# has to reach its 100 degrees, the feet under the body, before the arms swing back; with a
# quicker fold the knees close first, the hips lag at 20 to 40 degrees and the rising body
# falls onto its face. A fold hold of 6 rows, a squat of 8 or a rise of 20 each fell so;
# each of a push of 12, a fold of 20, arms of 8 or a back swing of 4 alone still stood
# up, but all of them together did not. Every phase 2 rows longer stood up as well. A push
# of 12 with a fold of 20 stood up 0.16 s sooner, but with the push, the fold or the hold
# 2 rows longer it fell, so these values keep the margin. The quick rise leaves the torso
# leaning back: rising through hips at 60 degrees it ended 10 degrees back (accelerometer y
# 1.7), and in real time it sometimes fell back standing still; through 70 it ends upright
# (67 to 73 stood up as well, 50 fell).
STAND_FRONT = dict(tuck_yaw=-60.0, squat_yaw=-25.0, squat_arm=-30.0, rise_hip=70.0,
                   t_spread=10, t_turn=10, t_ahead=10, t_push=15, t_tuck=25, t_hold=10,
                   t_back=6, t_squat=12, t_squat_hold=5, t_rise=25, t_stand=20, t_rest=2)

# Getting up from the back: the hips bend and the arms push behind the back, so the robot
# sits up; the arms then swing up above the head before the legs fold in with the hip
# yaw-pitch fully open, which leans the sitting body forward over the feet, so it tips
# forward onto its front with the arms ahead; from there it gets up as from the front. In
# PlayOn the server holds every arm and leg joint for a second when the robot's own limbs
# touch: folded with the hands still on the ground behind the hips, the opening legs met the
# arms and the held robot fell back, so the arms go up first. A quick fold keeps the body
# moving forward: folded in 10 to 20 rows it stood up after falls with the ankles at -30, -45
# and -60 degrees; with the hip yaw-pitch at 60 degrees the body stays sitting and rocks back.
# The sitting up keeps its pace: with the sit or the arms' raise in 15 to 18 rows instead of
# 20 the body sat up too hard and rocked back onto its back. Held 25 rows after the fold and
# brought down in 20 (40 and 30 before) it stands 5.5 s after the skill starts; each of
# these phases 2 or 3 rows longer or shorter, and a hold of 20 with a descent of 15, stood
# up too. Sitting up with the hips at 90 it stood up after falls from Zero but not after a
# fall onto the back from the stance (arms down, knees bent, as in play, straight back or
# between the back and a side): the folded body sat upright and rocked back, every try, with a
# quicker fold (10 or 12 rows) and the arms at 60 or 120 over the head as well; with the hips
# at 100 the body sits further forward and it stands up after all of these falls, 5.4 to 5.5 s
# after the skill starts.
# On its own the server plays a motion alike every time, but in a match the same try from
# the same pose (lying flat, the same joint angles) stood up one time and not the next: with
# the arms at 90 and a fold of 15 rows 125 tries in 220 stood up, in 18 matches. A try that
# failed tipped too little: the torso, read from the accelerometer, leaned past upright but
# mostly stopped 30 to 80 degrees short of lying on its front, and the body rocked back (or,
# tipped furthest, fell onto its face in the squat); the tries that stood went further.
# `run_acceptance.py --noise 0.1` plays the get-up with about that scatter: there the arms
# at 90 and a fold of 15 stood up at the first try in 20 of 40 runs, and with the arms at 80
# over the head and a fold of 18 rows in 34 of 40 (in the search the arms at 60 or 75, or a
# fold of 20, alone gained less; a longer hold, sit, raise or descent nothing). In 12
# matches these stood up 55 times in 83 (74 in 131 before, in 12 matches played alongside);
# the tries that fail still tip too little.
# The arms need not stay over the head while the legs fold: brought forward to 40 degrees
# there (`fold_arm`), ahead of the sitting body, they stood up at the first try in 177 of 200
# noisy runs after falls onto the back and between the back and a side, against 159 of 200
# with the arms kept at 80 (the same seeds). At 20 they did as well; at 0 (167) or 60 (175)
# less. Swung forward only in the hold (to 30 from 80) they did worse (155); with the arms
# raised to 70, 90 or 100 before the fold, or a fold of 14 or 22 rows, worse again. A hold of
# 18 rows stood up as often as 25, 0.13 s sooner on average. In 48 sync matches it rocked
# back in 50 of 331 tries, against 34 of 146 with the arms kept at 80 on the same day. The
# cost: two robots lying touching, one 0.3 m ahead of the other, the arms ahead meet it and
# at least one of them does not stand (`getuptogether` stood 7 of 12 pairs, against 10 of
# 12).
STAND_BACK = dict(sit_hip=100.0, fold_yaw=-90.0, over_arm=80.0, fold_arm=40.0,
                  t_sit=20, t_raise=20, t_fold=18, t_hold=18, t_down=20)

FRONT_ARMS = dict(left_sh_roll=10, right_sh_roll=-10)


def _front_tuck(arm):
    """On hands and feet: the arms at `arm`, the legs folded under the hips."""
    return posture(both_sh_pitch=arm, **FRONT_ARMS, both_hip=100, both_knee=-130,
                   both_ankle=75, both_hip_yaw=STAND_FRONT["tuck_yaw"])


def _from_hands_to_standing():
    """Key frames from pushed up on the hands with the legs folded (`_front_tuck(0)`) to
    standing in the stance."""
    F = STAND_FRONT
    t = {k: int(v) for k, v in F.items() if k.startswith("t_")}
    tuck = _front_tuck(0)
    back = _front_tuck(F["squat_arm"])
    squat = posture(both_sh_pitch=F["squat_arm"], **FRONT_ARMS, both_hip=100, both_knee=-130,
                    both_ankle=75, both_hip_yaw=F["squat_yaw"])
    rise = posture(both_sh_pitch=-90, left_sh_roll=12, right_sh_roll=-12,
                   both_hip=F["rise_hip"], both_knee=-100, both_ankle=50)
    return [(tuck, t["t_hold"]), (back, t["t_back"]), (squat, t["t_squat"]),
            (squat, t["t_squat_hold"]), (rise, t["t_rise"]), (IDLE, t["t_stand"]),
            (IDLE, t["t_rest"])]


def stand_front():
    """From lying face down (in Idle) to standing. The arms go out sideways along the ground,
    turn and come in again above the head: swung down through the ground from along the body
    they would lift the hips and press the head down, while from above the head they lift
    the chest."""
    F = STAND_FRONT
    t = {k: int(v) for k, v in F.items() if k.startswith("t_")}
    legs = dict(both_hip=IDLE_CROUCH, both_knee=-2 * IDLE_CROUCH, both_ankle=IDLE_CROUCH)
    spread = posture(both_sh_pitch=-90, left_sh_roll=90, right_sh_roll=-90, **legs)
    turned = posture(both_sh_pitch=90, left_sh_roll=90, right_sh_roll=-90, **legs)
    ahead = posture(both_sh_pitch=90, **FRONT_ARMS, **legs)
    push = posture(both_sh_pitch=0, **FRONT_ARMS, **legs)
    return keyframes(IDLE, [(spread, t["t_spread"]), (turned, t["t_turn"]), (ahead, t["t_ahead"]),
                            (push, t["t_push"]), (_front_tuck(0), t["t_tuck"])]
                     + _from_hands_to_standing())


def stand_back():
    """From lying on the back (in Straight) to standing, by way of the front."""
    B = STAND_BACK
    t = {k: int(v) for k, v in B.items() if k.startswith("t_")}
    sit = posture(both_sh_pitch=-120, **FRONT_ARMS, both_hip=B["sit_hip"])
    raised = posture(both_sh_pitch=B["over_arm"], **FRONT_ARMS, both_hip=B["sit_hip"])
    fold = posture(both_sh_pitch=B["fold_arm"], **FRONT_ARMS, both_hip=100, both_knee=-130,
                   both_ankle=75, both_hip_yaw=B["fold_yaw"])
    return keyframes(STRAIGHT, [(sit, t["t_sit"]), (raised, t["t_raise"]), (fold, t["t_fold"]),
                                (fold, t["t_hold"]), (_front_tuck(0), t["t_down"])]
                     + _from_hands_to_standing())


# ---------------------------------------------------------------------------------------
# Writers

def check_row(name, row):
    for j in range(2, 22):
        lo, hi = LIMITS[j]
        v = row[j]
        if not (math.isfinite(v) and lo <= v <= hi):
            raise ValueError(f"{name}: joint {j} ({NAMES[j]}) at {v} outside {lo}..{hi}")


def clamp(row):
    return [min(max(v, LIMITS[j][0]), LIMITS[j][1]) for j, v in enumerate(row)]


def fmt(v):
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def line(row):
    return " ".join(fmt(row[j]) for j in INDEX_TO_JOINT)


def trj_text(name, rows, continuous, bias=None):
    bias = bias if bias is not None else ZERO
    if not rows:
        raise ValueError(f"{name}: no rows")
    if continuous and len(rows) > 1000:
        raise ValueError(f"{name}: a continuous trajectory holds at most 1000 rows")
    if not continuous:
        # The player sends zeros in place of the last row: repeat the final one.
        rows = rows + [rows[-1]]
    for r in rows:
        check_row(name, r)
    out = [name, str(len(rows)), "1" if continuous else "0", line(bias)]
    out += [line(r) for r in rows]
    return "\n".join(out) + "\n"


def jst_text(name, row):
    check_row(name, row)
    return f"{name}\n{line(row)}\n"


def state_block(name, row):
    """A posture as the console saves it: legs and arms, no head (the player drives it)."""
    out = ["(State", f"   (name {name})"]
    for j in range(2, 22):
        out.append(f"   ({NAMES[j]} (axis1 {fmt(row[j])}))")
    out.append(")")
    return "\n".join(out) + "\n"


def transition_block(src, dst, rate):
    """One step: every leg and arm joint at `rate` (the executor drives four times it);
    the targets come from the destination posture."""
    out = [f"(Transition (From {src}) (To {dst})", f"   (SetParam $rate {rate})",
           "   (Step (name move)"]
    for j in range(2, 22):
        out.append(f"      ({NAMES[j]} (rates $rate))")
    out += ["   )", ")"]
    return "\n".join(out) + "\n"


# ---------------------------------------------------------------------------------------
# The files

TRAJECTORY_DIR = "Actions/data"


def build():
    """Every file as {path relative to run/: text}."""
    files = {}
    traj = []

    def trj(name, rows, continuous, bias=None):
        path = f"{TRAJECTORY_DIR}/{name}.trj"
        files[path] = trj_text(name, [clamp(r) for r in rows], continuous, bias)
        traj.append(path)

    def jst(name, row):
        path = f"{TRAJECTORY_DIR}/{name}.jst"
        files[path] = jst_text(name, row)
        traj.append(path)

    trj("Walk", stride_gait(**WALK), True)
    # The gait opens both hips while the left leg swings, which turns counter-clockwise;
    # its mirror opens them while the right leg swings and turns clockwise.
    trj("TurnRight", [mirror(r) for r in gait(**TURN)], True)
    trj("UTurnRight", gait(**UTURN), True)
    trj("SideRight", gait(**SIDE), True)
    right = kick_right()
    trj("KickRight", right, False)
    trj("KickLeft", [mirror(r) for r in right], False)
    side = side_kick_right()
    trj("KickSideRight", side, False)
    trj("KickSideLeft", [mirror(r) for r in side], False)
    trj("KickStart", kick_start(), False)
    trj("StandBack", stand_back(), False)
    trj("StandFront", stand_front(), False)
    jst("Zero", ZERO)
    jst("Idle", IDLE)
    jst("Straight", STRAIGHT)
    jst("Cross", cross())
    jst("FallRight", FALL_RIGHT)
    jst("FallLeft", FALL_LEFT)
    bias = [0.0 if j in STREAM_JOINTS else IDLE[j] for j in range(22)]
    trj("Bias", [bias], True)
    files[f"{TRAJECTORY_DIR}/trajectory_datafiles.list"] = "\n".join(traj) + "\n"

    # The state-based set: nothing plays it, but both of its names bind.
    sb_postures = [("Stand", IDLE), ("Low", posture(both_hip=45, both_knee=-90, both_ankle=45,
                                                     both_sh_pitch=-90, left_sh_roll=12,
                                                     right_sh_roll=-12)),
                   ("Upright", STRAIGHT)]
    files[f"{TRAJECTORY_DIR}/postures.st"] = (
        "// Postures of the state-based motion set, as the console saves them.\n"
        + "\n".join(state_block(n, p) for n, p in sb_postures))
    files[f"{TRAJECTORY_DIR}/transitions.trans"] = (
        "// Transitions between the state-based postures; rates in radians per second.\n"
        + "\n".join(transition_block(a, b, r) for a, b, r in
                    [("Upright", "Stand", 0.3), ("Stand", "Low", 0.3), ("Low", "Stand", 0.3),
                     ("Stand", "Upright", 0.3)]))
    files[f"{TRAJECTORY_DIR}/actions.act"] = (
        "// reset: from any of the postures back to the stance, once.\n"
        "(Action\n   (name reset)\n   (Init (Type runonce) (state (name Upright)))\n"
        "   (Acting (state (name Stand)))\n)\n\n"
        "// walk: a knee-bend cycle that loops until stopped.\n"
        "(Action\n   (name walk)\n   (Acting\n      (state (name Stand) (starter true))\n"
        "      (state (name Low))\n   )\n)\n")
    files[f"{TRAJECTORY_DIR}/datafiles.list"] = "\n".join(
        f"{TRAJECTORY_DIR}/{n}" for n in ("postures.st", "transitions.trans", "actions.act")) + "\n"

    files["formations.conf"] = formations_text()
    files["test.txt"] = "0 -10 10 5\n1 0 90 10\n2 -45 45 15\n3 0 0 1\n"
    files["options.cfg"] = (
        "# The player's options, \"name = value\". sync-mode must match the server: 1 answers\n"
        "# every perception with (syn), as a server in sync mode needs; 0 for a real-time one.\n"
        "sync-mode = 0\n")
    return files


# Formations: six homes (x, y) for player indexes 0 to 5 (index 0 is the goalie), their
# types, and nine type records (attrX, attrY, behindBall, minX, maxX). Type i's maxX also
# caps player index i, so the records are laid out per index as well as per type.
FORMATIONS = {
    2: dict(home=[(-8.5, 0), (-6, 2.5), (-6, -2.5), (-3.5, 0), (-2.5, 3.5), (-2.5, -3.5)],
            types=[1, 2, 3, 3, 4, 4]),
    3: dict(home=[(-8.5, 0), (-7, 1.5), (-7, -1.5), (-5, 0), (-4, 3), (-4, -3)],
            types=[1, 2, 3, 3, 4, 4]),
    4: dict(home=[(-8.5, 0), (-5, 2), (-5, -2), (-2.5, 0), (-2, 3.5), (-2, -3.5)],
            types=[1, 2, 3, 3, 4, 4]),
}
# Per record i: attrX, attrY, behindBall, minX, maxX. Record i is the record of type i and
# its maxX also caps player index i: record 0 (no player has type 0) holds the goalie back,
# record 1 (the goalie's type) has a field player's cap for index 1.
TYPES = {
    2: [(0.0, 0.0, 0, -9, -7), (0.1, 0.1, 1, -9, 2), (0.5, 0.5, 1, -8, 6),
        (0.5, 0.3, 1, -8, 5), (0.6, 0.4, 0, -6, 8), (0.5, 0.4, 0, -6, 8),
        (0.5, 0.5, 0, -9, 9), (0.5, 0.5, 0, -9, 9), (0.5, 0.5, 0, -9, 9)],
    3: [(0.0, 0.0, 0, -9, -7.5), (0.1, 0.1, 1, -9, 0), (0.4, 0.5, 1, -8.5, 4),
        (0.4, 0.3, 1, -8.5, 3), (0.5, 0.4, 0, -7, 6), (0.5, 0.4, 0, -7, 6),
        (0.5, 0.5, 0, -9, 9), (0.5, 0.5, 0, -9, 9), (0.5, 0.5, 0, -9, 9)],
    4: [(0.0, 0.0, 0, -9, -6.5), (0.1, 0.1, 1, -9, 4), (0.6, 0.5, 1, -6, 7),
        (0.6, 0.3, 1, -6, 6), (0.7, 0.4, 0, -4, 8.5), (0.6, 0.4, 0, -4, 8.5),
        (0.5, 0.5, 0, -9, 9), (0.5, 0.5, 0, -9, 9), (0.5, 0.5, 0, -9, 9)],
}


def formations_text():
    out = ["# Formations: a block per formation, nine lines each:",
           "# number; home x of player indexes 0-5; home y; player types;",
           "# attrX, attrY, behindBall, minX, maxX of types 0-8.",
           "# 2: the ball between x -3 and 3 (and at start), 3: ball x < -3, 4: ball x > 3.",
           "# Index 0 is the goalie (type 1). Type record i's maxX also caps player index i."]
    for number in (2, 3, 4):
        f, t = FORMATIONS[number], TYPES[number]
        out.append("")
        out.append(str(number))
        out.append(" ".join(fmt(x) for x, _ in f["home"]))
        out.append(" ".join(fmt(y) for _, y in f["home"]))
        out.append(" ".join(str(v) for v in f["types"]))
        for k, as_int in ((0, False), (1, False), (2, True), (3, False), (4, False)):
            out.append(" ".join(str(int(r[k])) if as_int else fmt(r[k]) for r in t))
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true",
                        help="compare with the files on disk instead of writing them")
    parser.add_argument("--run-dir", default=os.path.join(os.path.dirname(__file__), ".."))
    args = parser.parse_args()
    files = build()
    stale = []
    for rel, text in sorted(files.items()):
        path = os.path.join(args.run_dir, rel)
        if args.check:
            try:
                with open(path, newline="") as f:
                    if f.read() != text:
                        stale.append(rel)
            except FileNotFoundError:
                stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
            with open(path, "w", newline="\n") as f:
                f.write(text)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    if not args.check:
        print(f"wrote {len(files)} files under {os.path.normpath(args.run_dir)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
