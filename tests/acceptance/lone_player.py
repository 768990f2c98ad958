#!/usr/bin/env python3
"""A goalie and one field player of one team, no opponents, on the real simulation server.

    SIM_PREFIX=/path/to/server/prefix python3 tests/acceptance/lone_player.py
        [--sync] [--runs 5] [--seconds 120] [--binary build/ci/vendrik-b]
        [--agent-port 3520] [--monitor-port 3620]

Each run starts a fresh server (18 x 12 field, no beam noise), the goalie and then the field
player, each in its own copy of run/ behind the match script's relay, which sees the server's
own positions of the heads and the ball. A trainer kicks off for the left team with the ball
at the centre, and the run lasts the given seconds of game time. Figures per run: when the
field player first reached the ball (its head within 0.35 m of the ball on the ground plane),
when the first goal fell and for whom, and the share of each player's views in which it was
upright (head above 0.35 m). Without an installed server it says "skipped" and exits 0.
"""

import argparse
import json
import math
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simdriver  # noqa: E402
import team_match  # noqa: E402

TEAM = "VendrikL"
REACH_M = 0.35
UPRIGHT_Z = 0.35


def game_seconds(relay):
    with relay.lock:
        return relay.game_time if relay.pm not in (None, "BeforeKickOff") else 0.0


def one_run(args, prefix, run):
    work = tempfile.mkdtemp(prefix="vendrik-lone-")
    server = simdriver.Server(prefix, args.agent_port, args.monitor_port,
                              os.path.join(work, "server"), simdriver.SIMSERVER,
                              sync=args.sync, beam_noise=False)
    relays, procs, monitor = [], [], None
    try:
        monitor = simdriver.Trainer(args.monitor_port)
        clock = team_match.Clock(relays)
        if not team_match.join_players(args, work, [TEAM, TEAM], relays, procs, server):
            return None
        goalie, field = relays
        time.sleep(1.0)
        monitor.send("(kickOff Left)")
        while game_seconds(field) < args.seconds:
            time.sleep(0.2)
            if any(p.poll() is not None for p in procs):
                print("a player ended: " + ", ".join(str(p.poll()) for p in procs))
                break
            if clock.silent_for() > 10:
                team_match.report_stall(relays, "in play", server)
                return None
        team_match.stop_players(procs)
        time.sleep(0.3)
        if args.keep:
            with open(os.path.join(work, "records.json"), "w") as f:
                json.dump([{"unum": r.unum, "heads": r.heads, "balls": r.balls,
                            "modes": sorted((t, m[0], m[1]) for t, m in r.modes.items())}
                           for r in relays], f)
        return measure(goalie, field, args.seconds)
    finally:
        team_match.end_scene(monitor, procs, server, work, args.keep)


def measure(goalie, field, seconds):
    """The run's figures from the relays' records, in game time up to `seconds`."""
    with field.lock:
        modes = dict(field.modes)
        heads = list(field.heads)
        balls = {t: (x, y) for t, x, y, _ in field.balls}
    kick_off = min((t for t, (pm, _, _) in modes.items() if pm != "BeforeKickOff"), default=None)
    reached = None
    for t, x, y, _ in heads:
        if kick_off is None or t < kick_off or t not in balls:
            continue
        if math.dist((x, y), balls[t]) <= REACH_M:
            reached = modes.get(t, (None, 0.0, None))[1]
            break
    goal = None
    for t in sorted(modes):
        pm, game, score = modes[t]
        if score != (0, 0):
            # The server plays on a little while the players are stopped, and in sync mode
            # that can be seconds of game time: a goal then is not one within the run.
            if game <= seconds:
                goal = (game, "own" if score[0] > 0 else "against")
            break

    def upright(relay):
        with relay.lock:
            zs = [z for t, _, _, z in relay.heads if kick_off is not None and t >= kick_off]
        return sum(z > UPRIGHT_Z for z in zs) / max(1, len(zs))
    return {"reached_s": reached if reached is not None else float("inf"),
            "goal_s": goal[0] if goal else float("inf"), "goal_for": goal[1] if goal else "none",
            "field_upright": upright(field), "goalie_upright": upright(goalie)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    team_match.add_player_options(parser, 3520, 3620)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=120.0, help="seconds of game time")
    parser.add_argument("--keep", action="store_true", help="keep the players' directories")
    args = parser.parse_args()
    prefix = team_match.installed_server()
    if prefix is None:
        return 0
    results = []
    for run in range(args.runs):
        try:
            figures = one_run(args, prefix, run)
        except (OSError, RuntimeError) as error:
            # The previous run's server can hold the ports a little after it was stopped.
            print(f"run {run + 1}: no server to play on ({error})", flush=True)
            continue
        if figures is None:
            print(f"run {run + 1}: STALL", flush=True)
            continue
        results.append(figures)
        ok = (figures["reached_s"] <= 20 and figures["goal_for"] == "own"
              and figures["field_upright"] >= 0.9 and figures["goalie_upright"] >= 0.9)
        shown = " ".join(f"{k}={v:.2f}" if isinstance(v, float) else f"{k}={v}"
                         for k, v in figures.items())
        print(f"run {run + 1}: {'pass' if ok else 'FAIL'} {shown}", flush=True)
    if results:
        for key in ("reached_s", "goal_s", "field_upright", "goalie_upright"):
            values = [r[key] for r in results]
            finite = [v for v in values if math.isfinite(v)]
            mean = statistics.mean(finite) if finite else float("inf")
            print(f"== {key}: mean {mean:.2f} (of {len(finite)} finite) min {min(values):.2f} "
                  f"max {max(values):.2f}")
        print(f"== own goals in {sum(r['goal_for'] == 'own' for r in results)} of {len(results)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
