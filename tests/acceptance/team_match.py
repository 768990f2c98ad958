#!/usr/bin/env python3
"""A match of two teams of vendrik-b players on the real simulation server, measured.

    SIM_PREFIX=/path/to/server/prefix python3 tests/acceptance/team_match.py
        [--sync] [--players 3] [--playon 180] [--agent-port 3500] [--monitor-port 3600]

Each player runs in its own copy of run/ (options.cfg's sync-mode set to match the
server) and talks to the server through a small relay of this script's, in a process of
its own, which sees every frame both ways: the perceptions with the server's own positions
of the head and the ball ("mypos", "ballpos"), and the player's commands with its cost
messages. The players are started one at a time, each once its first perception has been
answered; then a trainer kicks off and the match runs until the given seconds of PlayOn
have passed.

Figures per team: the share of PlayOn cycles in which exactly one player said its cost
(the ball follower), goals, kicks (the ball carried 1 m or more within 1 s), falls
(the head below 0.3 m), get-ups (the head back above 0.45 m after a fall), the
goalie's dives (its falls) and each player's share of PlayOn views with the head above
0.35 m. Per player, the share of PlayOn perceptions that had no answer before the next one
reached the relay: answered late, not at all (in real time a player with nothing to send
sends nothing), or followed by the next within a few milliseconds. A server that sends
nothing for 10 s is reported as a stall, with what each relay saw last. Without an
installed server (SIM_PREFIX unset or without bin/rcssserver3d) it says "skipped" and
exits 0.
"""

import argparse
import json
import math
import multiprocessing
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import simdriver  # noqa: E402

ROOT = simdriver.ROOT

TIME = re.compile(r"\(time \(now ([-\d.]+)\)\)")
GS = re.compile(r"\(GS ([^()]*(?:\([^()]*\)[^()]*)*)\)")
MYPOS = re.compile(r"\(mypos ([-\d.]+) ([-\d.]+) ([-\d.]+)\)")
BALLPOS = re.compile(r"\(ballpos ([-\d.]+) ([-\d.]+) ([-\d.]+)\)")
COST = re.compile(r"\(say `1([^)]*)\)")
FALLEN_Z, UP_Z = 0.3, 0.45
# A player counts as upright in a view with its head above this (as the lone-player runs).
UPRIGHT_Z = 0.35
# How long (s) a relay thread may wait for the interpreter while another thread parses. At
# Python's default of 5 ms the relays themselves made the players late in real time: 0.81
# falls a field player a minute and 16 of 28 field players upright in 90 % of PlayOn in 7
# matches, against 0.57 and 48 of 56 in 14 at this value (sync mode: 0.45).
RELAY_SWITCH_S = 0.0002
# The note kinds a relay's link hands over: a perception, a reply, the link closed.
PERCEPTION, REPLY, CLOSED = b"P", b"R", b"C"


def read_frame(sock):
    head = simdriver.recv_exact(sock, 4)
    (n,) = struct.unpack(">I", head)
    return head + simdriver.recv_exact(sock, n)


def listening_socket():
    """A socket listening on a free loopback port, and the port."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    return listener, listener.getsockname()[1]


def pass_frames(listener, server_port, note, outgoing):
    """One player's link to the server: accepts the player on `listener`, opens the server
    link and passes frames both ways until either side closes. Each frame is noted with
    `note(kind, text)`, a perception before it is passed on and a reply after;
    `outgoing(frame, text)` gives the frame sent for one of the player's."""
    agent, _ = listener.accept()
    agent.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    # The server link opens only with the player's first frame (its scene) in hand, which
    # goes out at once: a sync-mode server builds the robot from its scene only within a
    # few cycles of the connection, and otherwise waits for it for ever.
    try:
        first = read_frame(agent)
        server = socket.create_connection(("127.0.0.1", server_port))
        server.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        server.sendall(first)
    except (OSError, ConnectionError):
        agent.close()
        note(CLOSED, "")
        return
    note(REPLY, first[4:].decode(errors="replace"))

    def end_link():
        # Either side closing ends the link: the other direction wakes with its socket's end.
        for sock in (server, agent):
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def down():
        try:
            while True:
                frame = read_frame(server)
                # Noted before it is passed on: the answer may be back before the next line.
                note(PERCEPTION, frame[4:].decode(errors="replace"))
                agent.sendall(frame)
        except (OSError, ConnectionError):
            end_link()

    def up():
        try:
            while True:
                frame = read_frame(agent)
                text = frame[4:].decode(errors="replace")
                server.sendall(outgoing(frame, text))
                note(REPLY, text)
        except (OSError, ConnectionError):
            end_link()
    links = [threading.Thread(target=down, daemon=True), threading.Thread(target=up, daemon=True)]
    for link in links:
        link.start()
    for link in links:
        link.join()
    note(CLOSED, "")


def relay_process(server_port, pipe):
    """A relay's link in a process of its own, so that no other relay's parsing holds up its
    frames: it sends its listening port, then every note, down `pipe`."""
    sys.setswitchinterval(RELAY_SWITCH_S)
    parent = os.getppid()

    def end_when_orphaned():
        # A match script that was killed leaves no relay waiting for its player for ever.
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)
    threading.Thread(target=end_when_orphaned, daemon=True).start()
    listener, port = listening_socket()
    pipe.send_bytes(str(port).encode())
    guard = threading.Lock()   # the two directions share the pipe

    def note(kind, text):
        with guard:
            pipe.send_bytes(kind + text.encode())
    pass_frames(listener, server_port, note, lambda frame, text: frame)
    pipe.close()


class Relay:
    """One player's link to the server, passed through and watched. Its link runs in a
    process of its own: in one Python process the relays waited for each other, and in real
    time about one answer in eleven reached the server a cycle late though the players
    answered within 1 ms. A relay that rewrites the player's frames (`OWN_PROCESS` False)
    runs its link in threads of this process."""

    OWN_PROCESS = True

    def __init__(self, server_port, team):
        sys.setswitchinterval(RELAY_SWITCH_S)
        self.team, self.server_port = team, server_port
        self.lock = threading.Lock()
        self.perceptions = self.replies = self.syns = 0
        self.unanswered = 0          # perceptions since the last reply with (syn)
        self.no_answer = 0           # PlayOn perceptions that found the last one unanswered
        self._answered = True        # the latest perception has had a reply
        self.now = None              # server time of the latest perception
        self.unum = None
        self.side = None
        self.pm = None
        self.score = (0, 0)
        self.game_time = 0.0
        self.head = None             # (x, y, z) world, latest
        self.ball = None
        self.said = {}               # server time -> cost text
        self.heads = []              # (time, x, y, z)
        self.balls = []              # (time, x, y, z)
        self.modes = {}              # server time -> (pm, game time, score)
        self.closed = False
        if self.OWN_PROCESS:
            context = multiprocessing.get_context("spawn")
            notes, pipe = context.Pipe(duplex=False)
            self.process = context.Process(target=relay_process, args=(server_port, pipe),
                                           daemon=True)
            self.process.start()
            pipe.close()
            self.port = int(notes.recv_bytes().decode())
            threading.Thread(target=self._read_notes, args=(notes,), daemon=True).start()
        else:
            listener, self.port = listening_socket()
            threading.Thread(target=pass_frames, daemon=True,
                             args=(listener, server_port, self._note, self._outgoing)).start()

    def _read_notes(self, notes):
        try:
            while True:
                raw = notes.recv_bytes()
                self._note(raw[:1], raw[1:].decode(errors="replace"))
        except (EOFError, OSError):
            self.closed = True

    def _note(self, kind, text):
        if kind == PERCEPTION:
            self._perception(text)
        elif kind == REPLY:
            self._reply(text)
        else:
            self.closed = True

    def _outgoing(self, frame, text):
        """The frame passed on for one of the player's: the same one; a scene that steers
        the player overrides it."""
        return frame

    def _perception(self, text):
        with self.lock:
            self.perceptions += 1
            self.unanswered += 1
            if not self._answered and self.pm == "PlayOn":
                self.no_answer += 1
            self._answered = False
            m = TIME.search(text)
            if m:
                self.now = round(float(m.group(1)), 2)
            g = GS.search(text)
            if g:
                fields = dict(re.findall(r"\((\w+) ([^()\s]+)\)", g.group(1)))
                if "unum" in fields:
                    self.unum = int(fields["unum"])
                if "team" in fields:
                    self.side = fields["team"]
                self.pm = fields.get("pm", self.pm)
                self.game_time = float(fields.get("t", self.game_time))
                self.score = (int(fields.get("sl", 0)), int(fields.get("sr", 0)))
                self.modes[self.now] = (self.pm, self.game_time, self.score)
            m = MYPOS.search(text)
            if m:
                self.head = tuple(float(v) for v in m.groups())
                self.heads.append((self.now,) + self.head)
            m = BALLPOS.search(text)
            if m:
                self.ball = tuple(float(v) for v in m.groups())
                self.balls.append((self.now,) + self.ball)

    def _reply(self, text):
        with self.lock:
            self.replies += 1
            self._answered = True
            if "(syn)" in text:
                self.syns += 1
                self.unanswered = 0
            m = COST.search(text)
            if m and self.now is not None:
                self.said[self.now] = m.group(1)

    def state(self):
        with self.lock:
            return (f"{self.team} unum {self.unum}: {self.perceptions} perceptions, "
                    f"{self.replies} replies ({self.syns} with syn), {self.unanswered} "
                    f"unanswered, time {self.now}, pm {self.pm}, head {self.head}")


def start_player(args, work, index, team, relay, sync):
    run = os.path.join(work, f"p{index}")
    shutil.copytree(os.path.join(ROOT, "run"), run)
    with open(os.path.join(run, "options.cfg"), "w") as f:
        f.write(f"sync-mode = {1 if sync else 0}\n")
    log = open(os.path.join(work, f"p{index}.log"), "w")
    return subprocess.Popen([args.binary, "--port", str(relay.port), "--teamname", team],
                            cwd=run, stdout=log, stderr=subprocess.STDOUT)


def join_players(args, work, teams, relays, procs, server, relay_type=Relay, announce=False):
    """Starts a player for each team name in `teams`, each behind its own relay (appended to
    `relays`) and once the one before has joined: its first perception answered and its
    uniform number assigned. False, with a stall report, if one did not join in 30 s."""
    # All relays first: a relay's process takes a moment to start, and a sync-mode server
    # runs on meanwhile as fast as the players already joined answer.
    first = len(relays)
    relays.extend(relay_type(args.agent_port, team) for team in teams)
    for index, team in enumerate(teams):
        relay = relays[first + index]
        procs.append(start_player(args, work, index, team, relay, args.sync))
        if not wait_for(lambda: relay.unum is not None and relay.replies > 1, 30):
            report_stall(relays, f"while player {index + 1} joined", server)
            return False
        if announce:
            print(f"{team} {relay.unum} joined at {relay.now}", flush=True)
    return True


def end_scene(monitor, procs, server, work, keep):
    """Closes the trainer, stops the players and the server, and removes the players'
    directories unless they are to be kept."""
    if monitor is not None:
        monitor.close()
    stop_players(procs)
    server.stop()
    if keep:
        print("kept " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)


def stop_players(procs):
    for p in procs:
        if p.poll() is None:
            p.kill()
            p.wait()


def wait_for(predicate, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if predicate():
            return True
        time.sleep(0.02)
    return False


def cpu_share(pid, seconds=1.0):
    """The share of one core the process used over the given wall time."""
    def ticks():
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])
    try:
        before = ticks()
        time.sleep(seconds)
        return (ticks() - before) / os.sysconf("SC_CLK_TCK") / seconds
    except OSError:
        return float("nan")


class Clock:
    """The server time the relays saw last, and since when it has stood still."""

    def __init__(self, relays):
        self.relays, self.latest, self.stamp = relays, None, time.time()

    def silent_for(self):
        now = max((r.now for r in self.relays if r.now is not None), default=None)
        if now != self.latest:
            self.latest, self.stamp = now, time.time()
        return time.time() - self.stamp


def report_stall(relays, what, server):
    print(f"STALL {what}: server at {100 * cpu_share(server.proc.pid):.0f}% of a core")
    for r in relays:
        print("  " + r.state())


def playon_times(relay):
    with relay.lock:
        return {t for t, (pm, _, _) in relay.modes.items() if pm == "PlayOn"}


def figures(relays, players):
    """Per team: follower share, goals, kicks, falls, get-ups, dives."""
    # The PlayOn cycles, by the server time every relay saw in PlayOn.
    modes = {}
    for r in relays:
        modes.update(r.modes)
    playon = sorted(t for t, (pm, _, _) in modes.items() if pm == "PlayOn")
    result = {}
    for side, team in (("left", "VendrikL"), ("right", "VendrikR")):
        own = [r for r in relays if r.team == team]
        counts = {}
        for t in playon:
            counts[sum(1 for r in own if t in r.said)] = counts.get(
                sum(1 for r in own if t in r.said), 0) + 1
        falls = getups = dives = 0
        for r in own:
            fallen = False
            for t, _, _, z in r.heads:
                if t not in modes or modes[t][0] not in ("PlayOn", "KickOff_Left",
                                                          "KickOff_Right"):
                    continue
                if not fallen and z < FALLEN_Z:
                    fallen = True
                    falls += 1
                    if r.unum == 1:
                        dives += 1
                elif fallen and z > UP_Z:
                    fallen = False
                    getups += 1
        playing = set(playon)
        speakers = {r.unum: len(playing.intersection(r.said)) / max(1, len(playon))
                    for r in own}
        # Each player's views in PlayOn with the head above UPRIGHT_Z.
        upright = {}
        for r in own:
            views = [z for t, _, _, z in r.heads if t in playing]
            upright[r.unum] = sum(1 for z in views if z > UPRIGHT_Z) / max(1, len(views))
        result[team] = {"cycles": len(playon), "speakers": speakers,
                        "one": counts.get(1, 0) / max(1, len(playon)),
                        "none": counts.get(0, 0) / max(1, len(playon)),
                        "more": sum(v for k, v in counts.items() if k > 1) / max(1, len(playon)),
                        "falls": falls, "getups": getups, "goalie_falls": dives,
                        "upright": upright}
    final = max(modes.items())[1][2] if modes else (0, 0)
    result["VendrikL"]["goals"], result["VendrikR"]["goals"] = final
    # Kicks: the ball, by the server's own position, carried 1 m or more within 1 s (a
    # dribble, at the walk's 0.25 m/s, is not), owed to the team of the head nearest to
    # where it started; the next one counts once that carry is over and the ball has
    # stood still again. The server gives the right team its positions turned half a
    # circle, so theirs are turned back into the left team's frame first.
    balls = {}
    heads = {}
    for r in relays:
        turn = -1.0 if r.team == "VendrikR" else 1.0
        for t, x, y, z in r.balls:
            balls[t] = (turn * x, turn * y)
        for t, x, y, z in r.heads:
            heads.setdefault(round(t, 1), []).append((r.team, turn * x, turn * y))
    times = [t for t in sorted(balls) if modes.get(t, ("",))[0] == "PlayOn"]
    kicks = {"VendrikL": 0, "VendrikR": 0}
    armed, j, k, carried_until = True, 0, 0, None
    for i, t in enumerate(times):
        while k + 1 < i and t - times[k + 1] >= 0.2:
            k += 1
        if not armed:
            # Still again after the carry: it moved less than 5 cm over the last 0.2 s.
            if (t > carried_until and t - times[k] >= 0.2
                    and math.dist(balls[times[k]], balls[t]) < 0.05):
                armed = True
            continue
        j = max(j, i)
        while j + 1 < len(times) and times[j + 1] - t <= 1.0:
            j += 1
        if math.dist(balls[t], balls[times[j]]) >= 1.0:
            near = [(math.dist((x, y), balls[t]), team)
                    for team, x, y in heads.get(round(t, 1), [])]
            if near:
                kicks[min(near)[1]] += 1
            armed = False
            carried_until = times[j]
    for team in kicks:
        result[team]["kicks"] = kicks[team]
    return result


def add_player_options(parser, agent_port, monitor_port):
    """The options every scene of vendrik-b players on the server takes. The binary's path
    is made absolute: each player starts in a copy of the run directory."""
    parser.add_argument("--sync", action="store_true", help="server and players in sync mode")
    parser.add_argument("--agent-port", type=int, default=agent_port)
    parser.add_argument("--monitor-port", type=int, default=monitor_port)
    parser.add_argument("--binary", type=os.path.abspath,
                        default=os.path.join(ROOT, "build", "ci", "vendrik-b"))


def installed_server():
    """The server's install prefix from SIM_PREFIX, or None (said so) when there is none."""
    prefix = os.environ.get("SIM_PREFIX", "")
    if prefix and os.path.exists(os.path.join(prefix, "bin", "rcssserver3d")):
        return prefix
    print("skipped: no simulation server installed (set SIM_PREFIX)")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    add_player_options(parser, 3500, 3600)
    parser.add_argument("--players", type=int, default=3, help="players per team")
    parser.add_argument("--playon", type=float, default=180.0, help="seconds of PlayOn")
    parser.add_argument("--rundir", default=None)
    parser.add_argument("--beam-noise", action="store_true", help="keep the server's beam noise")
    parser.add_argument("--keep", action="store_true",
                        help="keep the players' directories and the relays' records "
                             "(records.json)")
    args = parser.parse_args()
    prefix = installed_server()
    if prefix is None:
        return 0
    work = tempfile.mkdtemp(prefix="vendrik-match-")
    rundir = args.rundir or os.path.join(work, "server")
    server = simdriver.Server(prefix, args.agent_port, args.monitor_port, rundir,
                              simdriver.SIMSERVER, sync=args.sync, beam_noise=args.beam_noise)
    relays, procs, monitor = [], [], None
    status = 1
    try:
        monitor = simdriver.Trainer(args.monitor_port)
        clock = Clock(relays)
        if not join_players(args, work, ["VendrikL"] * args.players + ["VendrikR"] * args.players,
                            relays, procs, server, announce=True):
            return 1
        time.sleep(1.0)
        monitor.send("(kickOff Left)")
        last = time.time()
        while True:
            time.sleep(0.5)
            played = len(set().union(*(playon_times(r) for r in relays))) * 0.02
            if played >= args.playon:
                break
            # The half ends after 300 s of game time, PlayOn or not, and the server then
            # waits before kick-off for ever: kick off the second half.
            if played > 0 and all(r.pm == "BeforeKickOff" for r in relays):
                monitor.send("(kickOff Left)")
            if any(p.poll() is not None for p in procs):
                print("a player ended: " + ", ".join(str(p.poll()) for p in procs))
                break
            if clock.silent_for() > 10:
                report_stall(relays, "in play", server)
                return 1
            if time.time() - last > 30:
                last = time.time()
                print(f"PlayOn {played:.1f} s", flush=True)
        # The relays stop with their players, so the figures read still records.
        stop_players(procs)
        time.sleep(0.5)
        for team, f in figures(relays, args.players).items():
            print(f"{team}: exactly one follower {100 * f['one']:.1f}% of {f['cycles']} PlayOn "
                  f"cycles (none {100 * f['none']:.1f}%, more {100 * f['more']:.1f}%), "
                  f"goals {f['goals']}, kicks {f['kicks']}, falls {f['falls']}, "
                  f"get-ups {f['getups']}, goalie falls (dives) {f['goalie_falls']}; "
                  "cost said by " + ", ".join(f"{u}: {100 * v:.1f}%" for u, v in
                                              sorted(f["speakers"].items()))
                  + "; upright " + ", ".join(f"{u}: {100 * v:.1f}%" for u, v in
                                             sorted(f["upright"].items())))
        # In sync mode the server waits for every answer; in real time a late one is a
        # cycle the robot's joints kept the speeds of the one before.
        print("no answer before the next perception, per cent of PlayOn perceptions: "
              + ", ".join(f"{r.team} {r.unum} {100 * r.no_answer / max(1, len(playon_times(r))):.1f}"
                          for r in relays))
        if args.keep:
            records = [{"team": r.team, "unum": r.unum, "said": sorted(r.said),
                        "heads": r.heads, "modes": sorted((t, m[0]) for t, m in r.modes.items())}
                       for r in relays]
            with open(os.path.join(work, "records.json"), "w") as f:
                json.dump(records, f)
        status = 0
    finally:
        end_scene(monitor, procs, server, work, args.keep)
    return status


if __name__ == "__main__":
    sys.exit(main())
