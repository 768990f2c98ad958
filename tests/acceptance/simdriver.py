"""A small driver of one robot on the real simulation server, for the motion acceptance runs.

It speaks the framed protocol on the agent port, answers every perception in sync mode, and
plays the run directory's trajectory files exactly as the program's trajectory player does:
one row per cycle, each joint at (row + bias - measured) x gain / 100 rad/s, the gain
climbing by 2 per cycle, a continuous trajectory starting at its row nearest to the body and
fading out by 1 per cycle when stopped, the head pitch held at -45 degrees. Around it sit the
player's blocking skills (GotoState, RunTrajectoryOnce, GetUpIfNeeded) and its head scan
(Turnhead) as the program has them. The ground truth comes from the server's own position sensors ("mypos", "myorien",
"ballpos"), the placing from its trainer port.
"""

import math
import os
import random
import select
import signal
import socket
import struct
import subprocess
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The server's launcher script sits in the shared directory beside the project's root,
# wherever the project is checked out.
SIMSERVER = os.environ.get("SIMSERVER",
                           os.path.join(os.path.dirname(ROOT), "shared", "sim", "simserver.sh"))

PERCEPTOR = {"hj2": 0, "hj1": 1, "raj1": 2, "raj2": 3, "raj3": 4, "raj4": 5, "rlj1": 6,
             "rlj2": 7, "rlj3": 8, "rlj4": 9, "rlj5": 10, "rlj6": 11, "laj1": 12, "laj2": 13,
             "laj3": 14, "laj4": 15, "llj1": 16, "llj2": 17, "llj3": 18, "llj4": 19,
             "llj5": 20, "llj6": 21}
EFFECTOR = ["he2", "he1", "rae1", "rae2", "rae3", "rae4", "rle1", "rle2", "rle3", "rle4",
            "rle5", "rle6", "lae1", "lae2", "lae3", "lae4", "lle1", "lle2", "lle3", "lle4",
            "lle5", "lle6"]
INDEX_TO_JOINT = [2, 12, 3, 13, 4, 14, 5, 15, 6, 16, 7, 17, 8, 18, 9, 19, 10, 20, 11, 21]
# Action types of the player's name table.
SLOTS = {"Walk": 0, "TurnRight": 1, "UTurnRight": 2, "SideRight": 3, "KickLeft": 4,
         "KickRight": 5, "KickSideRight": 6, "KickSideLeft": 7, "StandBack": 8,
         "StandFront": 9, "Zero": 10, "Idle": 11, "Bias": 12, "Straight": 13, "Cross": 14,
         "FallRight": 15, "FallLeft": 16, "KickStart": 17}


def parse_sexp(text):
    """Nested lists of atoms."""
    stack, current, token = [], [], ""
    for ch in text:
        if ch == "(":
            if token:
                current.append(token)
                token = ""
            stack.append(current)
            current = []
        elif ch == ")":
            if token:
                current.append(token)
                token = ""
            if stack:
                parent = stack.pop()
                parent.append(current)
                current = parent
        elif ch in " \t\n\r":
            if token:
                current.append(token)
                token = ""
        else:
            token += ch
    return current


class Trajectory:
    def __init__(self, name, rows, bias, continuous):
        self.name, self.rows, self.bias, self.continuous = name, rows, bias, continuous


def read_run_dir(run_dir):
    """The trajectory files of a run directory as {relative name: text}, list first."""
    files = {}
    rel = "Actions/data/trajectory_datafiles.list"
    with open(os.path.join(run_dir, rel)) as f:
        files[rel] = f.read()
    for name in files[rel].split():
        with open(os.path.join(run_dir, name)) as f:
            files[name] = f.read()
    return files


def load_trajectories(files):
    """The trajectory store from the texts of a run directory's files."""
    store = {}
    for rel in files["Actions/data/trajectory_datafiles.list"].split():
        tokens = files[rel].split()

        def row_of(values):
            row = [0.0] * 22
            for i, v in enumerate(values):
                row[INDEX_TO_JOINT[i]] = float(v)
            return row
        if rel.endswith(".jst"):
            t = Trajectory(tokens[0], [row_of(tokens[1:21])], [0.0] * 22, True)
        else:
            n, cont = int(tokens[1]), tokens[2] == "1"
            bias = row_of(tokens[3:23])
            rows = [row_of(tokens[23 + 20 * r:43 + 20 * r]) for r in range(n)]
            t = Trajectory(tokens[0], rows, bias, cont)
        store[t.name] = t
    return store


class TrajectoryPlayer:
    """The program's trajectory player, cycle for cycle."""

    def __init__(self, store):
        self.store = store
        self.running = None       # (name, gain, forward)
        self.pending = None
        self.stop_requested = False
        self.go_zero = False
        self.gain_now = 0.0
        self.next_row = 0
        self.current_row = 0

    def acting(self):
        return self.running is not None

    def request(self, name, gain, forward=True):
        if self.running is not None:
            if self.running[0] == name and self.running[2] == forward:
                if self.pending is not None and self.pending[0] == name:
                    self.pending = None
                self.running = (name, gain, forward)
                self.stop_requested = False
            else:
                self.stop()
                self.pending = (name, gain, forward)
        else:
            self.start(name, gain, forward)

    def stop(self):
        self.stop_requested = True

    def stop_action(self):
        """The agent's StopAction: the running one stops, a pending one is dropped."""
        self.stop()
        self.pending = None

    def start(self, name, gain, forward):
        self.running = (name, gain, forward)
        self.stop_requested = False
        t = self.store[name]
        start = 0
        if t.continuous and self._angles is not None:
            best = 9999.0
            for r, row in enumerate(t.rows):
                d = max(abs(row[j] - self._angles[j]) for j in INDEX_TO_JOINT)
                if d < best:
                    best, start = d, r
        self.next_row = start
        self.gain_now = 0.0

    _angles = None

    def act(self, angles):
        """Speeds (rad/s) for joints 0 and 2 to 21 for this cycle."""
        self._angles = angles
        speeds = {}
        if self.running is None and not self.go_zero:
            pass
        elif self.running is not None:
            name, gain, forward = self.running
            t = self.store[name]
            if not self.stop_requested:
                self.gain_now = self.gain_now + 2 if gain > self.gain_now else gain
            self.current_row = self.next_row
            self.next_row += 1 if forward else -1
            n = len(t.rows)
            if t.continuous:
                if self.next_row == n:
                    self.next_row = 0
                if self.next_row == -1:
                    self.next_row = n - 1
            ending = False
            if self.stop_requested and (self.gain_now <= 10 or not t.continuous):
                ending = True
            elif not self.stop_requested and not t.continuous and self.next_row in (n, -1):
                ending = True
            elif self.stop_requested:
                self.gain_now -= 1
            row = t.rows[min(max(self.current_row, 0), n - 1)]
            gain_out = self.gain_now
            zeros = False
            if ending:
                self.running = None
                if self.pending is None:
                    zeros = True
                else:
                    p = self.pending
                    self.pending = None
                    self.start(*p)
                    zeros = True  # gain 0 in the cycle a pending one starts
            for j in range(2, 22):
                if zeros:
                    speeds[j] = 0.0
                else:
                    target = row[j] + t.bias[j]
                    speeds[j] = (target - angles[j]) * gain_out / 100.0
        e = -45.0 - angles[0]
        speeds[0] = e / 5 if abs(e) > 5 else 0.0
        return speeds

    def compare(self, angles):
        if self.running is None:
            return 9999.0
        t = self.store[self.running[0]]
        row = t.rows[min(max(self.current_row, 0), len(t.rows) - 1)]
        return max(abs(row[j] - angles[j]) for j in INDEX_TO_JOINT)


class Server:
    """simserver.sh in the background, with its own ports and run directory."""

    def __init__(self, prefix, agent_port, monitor_port, rundir, script, sync=True,
                 beam_noise=False):
        self.agent_port, self.monitor_port = agent_port, monitor_port
        # The readiness probe below cannot tell a server left on these ports (by a script
        # that was killed) from this one, and the run would play on the old one.
        for port in (agent_port, monitor_port):
            probe = socket.socket()
            probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                probe.bind(("127.0.0.1", port))
            except OSError:
                raise RuntimeError(f"port {port} is taken: another server still runs there")
            finally:
                probe.close()
        os.makedirs(rundir, exist_ok=True)
        self.pidfile = os.path.join(rundir, "server.pid")
        self.log = open(os.path.join(rundir, "server.log"), "w")
        self.proc = subprocess.Popen(
            ["bash", script, "--prefix", prefix, "--field2010", "--sync" if sync else "--realtime",
             "--truth"] + ([] if beam_noise else ["--no-beam-noise"]) +
            ["--agent-port", str(agent_port), "--monitor-port",
             str(monitor_port), "--rundir", rundir, "--pidfile", self.pidfile],
            stdout=self.log, stderr=subprocess.STDOUT)
        # Probed on the monitor port: an agent connection that closes at once can leave a
        # sync-mode server waiting for it.
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                socket.create_connection(("127.0.0.1", monitor_port), timeout=1).close()
                time.sleep(0.2)
                return
            except OSError:
                if self.proc.poll() is not None:
                    self.stop()
                    raise RuntimeError("the server ended at start")
                time.sleep(0.1)
        # The caller gets no server to stop: one left starting here ran on at full speed
        # after its script had given up (48 of them once, started all at once).
        self.stop()
        raise RuntimeError("the server did not listen")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()


def send_frame(sock, text):
    data = text.encode()
    sock.sendall(struct.pack(">I", len(data)) + data)


def recv_exact(sock, n):
    buf = b""
    while len(buf) < n:
        chunk = sock.recv(n - len(buf))
        if not chunk:
            raise ConnectionError("closed")
        buf += chunk
    return buf


def recv_frame(sock):
    (n,) = struct.unpack(">I", recv_exact(sock, 4))
    return recv_exact(sock, n).decode(errors="replace")


class Trainer:
    """The monitor port: commands out, everything it sends read and dropped."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.settimeout(None)
        self.alive = True
        self.thread = threading.Thread(target=self._drain, daemon=True)
        self.thread.start()

    def _drain(self):
        try:
            while self.alive:
                if not self.sock.recv(65536):
                    break
        except OSError:
            pass

    def send(self, text):
        send_frame(self.sock, text)

    def close(self):
        self.alive = False
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


class Robot:
    """One robot on the agent port, stepped one cycle per call of `cycle`."""

    def __init__(self, port, files, team="Kestrelvane-Vendrik", unum=1, joining=False):
        """`joining`: another robot is already stepped on a sync-mode server (from another
        thread, until this returns). The server may then wait for this robot's (syn) before
        its first perception, so it says one every 20 ms until then and one with its init,
        as the player does."""
        self.port, self.files = port, files
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.player = TrajectoryPlayer(load_trajectories(files))
        self.angles = [0.0] * 22
        self.acc = (0.0, 0.0, 9.81)
        self.gyr = (0.0, 0.0, 0.0)
        self.pos = None       # head centre, world frame
        self.heading = None   # degrees, 0 along +x, counter-clockwise (the head's)
        self.body_heading = None  # the same less the neck's pan
        self.ball = None
        self.time = 0.0
        self.pm = None
        self.extra = {}       # joint -> speed sent instead of the player's (fall tests)
        self.noise = None     # (sd, last step): see shake
        self.noise_rng = random.Random()
        self.queued = ""      # further commands for the next answer (a beam)
        self.steps = 0
        self.sweeping = False  # the head control's scan turns the neck every cycle
        self.sweep_direction = 0
        self.fall_readings = []  # the fall state of every perception, as the player keeps them
        self.fall_mark = 0       # readings before it belong to a fall already got up from
        self.get_ups = 0         # get-ups played
        send_frame(self.sock, "(scene rsg/agent/nao/nao.rsg)")
        if joining:
            deadline = time.time() + 10
            while not select.select([self.sock], [], [], 0.02)[0]:
                if time.time() > deadline:
                    raise RuntimeError("no first perception")
                send_frame(self.sock, "(syn)")
        self._read()
        send_frame(self.sock, f"(init (unum {unum})(teamname {team}))" + ("(syn)" if joining else ""))
        self._read()
        send_frame(self.sock, "(syn)")

    def _read(self):
        msg = parse_sexp(recv_frame(self.sock))
        oriented = False
        for item in msg:
            if not item or not isinstance(item, list):
                continue
            tag = item[0]
            if tag == "time":
                self.time = float(item[1][1])
            elif tag == "GS":
                for sub in item[1:]:
                    if isinstance(sub, list) and sub[0] == "pm":
                        self.pm = sub[1]
            elif tag == "HJ":
                name = item[1][1]
                if name in PERCEPTOR:
                    self.angles[PERCEPTOR[name]] = float(item[2][1])
            elif tag == "ACC":
                self.acc = tuple(float(v) for v in item[2][1:4])
            elif tag == "GYR":
                self.gyr = tuple(float(v) for v in item[2][1:4])
            elif tag == "See":
                for sub in item[1:]:
                    if not isinstance(sub, list):
                        continue
                    if sub[0] == "mypos":
                        self.pos = tuple(float(v) for v in sub[1:4])
                    elif sub[0] == "myorien":
                        self.heading = float(sub[1])
                        oriented = True
                    elif sub[0] == "ballpos":
                        self.ball = tuple(float(v) for v in sub[1:4])
        if oriented:
            # The sensor sits in the head: the neck's pan turns it with the head.
            self.body_heading = wrap(self.heading - self.angles[1])

    def cycle(self):
        """Read one perception and answer it with this cycle's speeds and (syn)."""
        self._read()
        self.fall_readings.append(self.fall_state())
        speeds = self.player.act(self.angles)
        if self.sweeping:
            speeds[1] = self.turnhead(4, 0, 115)
        speeds.update(self.extra)
        if self.noise is not None and self.steps < self.noise[1]:
            for j in range(2, 22):
                speeds[j] = speeds.get(j, 0.0) + self.noise_rng.gauss(0, self.noise[0])
        text = "".join(f"({EFFECTOR[j]} {v:.4f})" for j, v in sorted(speeds.items()))
        send_frame(self.sock, self.queued + text + "(syn)")
        self.queued = ""
        self.steps += 1

    def shake(self, sd, seconds, seed):
        """Adds Gaussian noise of `sd` radians a second to the speed of every arm and leg
        joint for the next `seconds`. On its own the server plays a motion the same way
        every time; in a match the same get-up from the same pose stands up one time and
        falls back the next."""
        self.noise_rng.seed(seed)
        self.noise = (sd, self.steps + int(round(seconds / 0.02)))

    def wait(self, seconds):
        for _ in range(int(round(seconds / 0.02))):
            self.cycle()

    def fall_state(self):
        ax, ay, _ = self.acc
        if ay > 8:
            return 1
        if ay < -8:
            return 2
        if ax < -8:
            return 3
        if ax > 8:
            return 4
        return 0

    def upright(self):
        return self.fall_state() == 0 and self.pos is not None and self.pos[2] >= 0.45

    # The player's skills -----------------------------------------------------------------

    def turnhead(self, speed, centre, half_range, limit=115):
        """The head scan's neck speed for this cycle: towards positive pan until past the
        turning point, one cycle of 0, then back, with one direction kept between calls."""
        pan = self.angles[1]
        if self.sweep_direction == 0:
            if pan > limit or pan > centre + half_range:
                self.sweep_direction = 1
                return 0.0
            return abs(speed)
        if pan < -limit or pan < centre - half_range:
            self.sweep_direction = 0
            return 0.0
        return -abs(speed)

    def goto_state(self, name, gain, tolerance, limit=15.0):
        """Plays a posture until the body is within tolerance; seconds taken or None."""
        self.player.request(name, gain)
        start = self.steps
        while True:
            if self.player.running and self.player.running[0] == name and \
                    self.player.compare(self.angles) <= tolerance:
                break
            if (self.steps - start) * 0.02 > limit:
                self.player.stop_action()
                return None
            self.cycle()
        self.player.stop_action()
        return (self.steps - start) * 0.02

    def wait_until_steady(self, rate=10.0, cycles=5, bound=75):
        """The player's wait for a steady body: every gyro rate below `rate` degrees a
        second for `cycles` perceptions running, at most `bound` perceptions."""
        steady = 0
        for _ in range(bound):
            steady = steady + 1 if all(abs(g) < rate for g in self.gyr) else 0
            if steady >= cycles:
                return
            self.cycle()

    def centre_head(self, bound=50):
        """The player's centring of the head's pan before a get-up."""
        from_left = self.angles[1] > 0
        for _ in range(bound):
            pan = self.angles[1]
            if abs(pan) <= 5 or (pan > 0) != from_left:
                break
            speed = min(abs(pan) / 5, 6.0)
            self.extra[1] = -speed if pan > 0 else speed
            self.cycle()
        self.extra.pop(1, None)
        self.queued += "(he1 0)"

    def run_once(self, name, gain, limit=30.0):
        slot = SLOTS[name]
        if 4 <= slot <= 9:
            self.goto_state("Straight" if slot == 8 else "Idle", 10, 2)
            self.wait_until_steady()
            if slot <= 7 and self.fall_state() != 0:
                return False
        self.player.request(name, gain)
        start = self.steps
        while not (self.player.running and self.player.running[0] == name):
            self.cycle()
        while self.player.running and self.player.running[0] == name:
            if (self.steps - start) * 0.02 > limit:
                return False
            self.cycle()
        self.cycle()
        if slot == 8:
            self.goto_state("Zero", 10, 5)
        if 4 <= slot <= 9:
            self.goto_state("Idle", 10, 2)
            self.wait_until_steady()
        return True

    def fallen_since_mark(self):
        """The fallen readings among the last 20 after the mark, and the state read most (a
        tie goes to the newer reading)."""
        window = self.fall_readings[max(self.fall_mark, len(self.fall_readings) - 20):]
        counts = {}
        most = 0
        for state in window:
            if state != 0:
                counts[state] = counts.get(state, 0) + 1
                if counts[state] >= counts.get(most, 0):
                    most = state
        return sum(counts.values()), most

    def get_up_if_needed(self):
        """A fall counts once 5 of the last 20 perceptions read fallen; the get-up goes by
        the state read most and is tried again, up to three in all, while the robot lies."""
        for _ in range(3):
            if not self.get_up_once():
                return

    def get_up_once(self):
        if self.fallen_since_mark()[0] < 5:
            if self.fall_state() == 0:
                return False
            for _ in range(5):
                if self.fallen_since_mark()[0] >= 5 or self.fall_state() == 0:
                    break
                self.cycle()
            if self.fallen_since_mark()[0] < 5:
                return False
        state = self.fallen_since_mark()[1]
        self.centre_head()
        if state in (3, 4):
            self.goto_state("Cross", 50, 5)
        now = self.fall_state()
        if (now or state) == 1:
            self.run_once("StandBack", 15)
        else:
            self.run_once("StandFront", 15)
        self.fall_mark = len(self.fall_readings)
        self.get_ups += 1
        return True

    def close(self):
        self.sock.close()


def heading_of(robot):
    return robot.heading


def wrap(deg):
    while deg > 180:
        deg -= 360
    while deg < -180:
        deg += 360
    return deg
