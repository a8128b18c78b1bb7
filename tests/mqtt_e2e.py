#!/usr/bin/env python3
"""tobrak-cli record publishing to a real Mosquitto on loopback: the games a
subscriber gets are the saved record's, a broker stopped and started again loses
none, a killed recorder is "offline" by its last will, a refused login is told and
the recording goes on, Home Assistant's discovery reads the state it points at.
usage: mqtt_e2e.py CLI_BINARY WORKDIR      (exit 77: skipped)"""
import csv
import glob
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

cli, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_rig import Broker as RigBroker, make_tls, need_mosquitto, password_file  # noqa: E402

need_mosquitto()

failures = []
# Queues an earlier run of this test left in its data home would be sent first.
if os.environ.get("XDG_DATA_HOME"):
    for q in glob.glob(os.path.join(os.environ["XDG_DATA_HOME"], "tobrak", "mqtt-*.queue")):
        os.remove(q)


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def Broker(name, extra=""):
    return RigBroker(work, name, extra)


class Subscriber:
    """mosquitto_sub on a persistent session, so that a broker restarted keeps what it was owed."""

    def __init__(self, broker, topic, name, user=None, password=None, part="", extra=()):
        self.out = os.path.join(work, name + part + ".sub")
        args = ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.port), "-q", "1", "-c", "-i", name,
                "-t", topic, "-F", "%U %t %p"]
        if user:
            args += ["-u", user, "-P", password]
        args += list(extra)
        self.f = open(self.out, "w")
        self.p = subprocess.Popen(args, stdout=self.f, stderr=subprocess.DEVNULL)
        time.sleep(0.5)  # subscribed before anything is published

    def lines(self):
        with open(self.out) as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) == 3:
                    yield float(parts[0]), parts[1], parts[2]

    def wait(self, pred, timeout):
        end = time.time() + timeout
        while time.time() < end:
            if pred(list(self.lines())):
                return True
            time.sleep(0.1)
        return False

    def stop(self):
        self.p.terminate()
        self.p.wait(5)
        self.f.close()


def games_of(lines):
    """The game messages by sequence number; a repeated one must be the same."""
    out, runs = {}, set()
    for _, topic, payload in lines:
        if topic.endswith("/game"):
            g = json.loads(payload)
            runs.add((topic, g["run"]))
            if g["seq"] in out:
                check(out[g["seq"]] == g, f"seq {g['seq']} repeated with another game")
            out[g["seq"]] = g
    check(len(runs) <= 1, f"the games of one run: {runs}")
    return out


def record_rows(slt):
    text = subprocess.run([cli, "export", slt, "--csv", "-"], capture_output=True, text=True, check=True).stdout
    return list(csv.DictReader(io.StringIO(text)))


def same_as_record(games, slt, what):
    rows = record_rows(slt)
    check(len(rows) > 0, f"{what}: the record has games")
    check(sorted(games) == list(range(1, len(rows) + 1)), f"{what}: seq 1..{len(rows)} all arrived "
          f"(got {len(games)}, missing {sorted(set(range(1, len(rows) + 1)) - set(games))[:10]})")
    bad = [r["game"] for r in rows if int(r["game"]) in games and
           (lambda g: (g["game"], g["state"], g["in"], g["out"]) !=
            (int(r["game"]), r["state"], int(r["in"]), int(r["out"])))(games[int(r["game"])])]
    check(not bad, f"{what}: games equal to the record (differ: {bad[:10]})")
    check(all(isinstance(g.get("ms"), int) and g.get("time") for g in games.values()), f"{what}: every game has its time")


def record(*args, machine, env=None):
    return subprocess.Popen([cli, "record", "--board", "sim", "--no-library", "--machine", machine, *args],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)


# (1) A recording: the subscriber's games are the saved record's, the state and "online" are retained.
b = Broker("plain")
b.start()
url = f"mqtt://127.0.0.1:{b.port}"
sub = Subscriber(b, "tobrak/#", "sub1", extra=("-t", "homeassistant/#"))
slt = os.path.join(work, "one.slt")
jdir = os.path.join(work, "j1")
p = record("--seed", "7", "--speed", "100", "--games", "150", "--save", slt, "--journal", jdir, "--mqtt", url,
           "--ha-discovery", machine="見本 Pro 1")
err = p.communicate(timeout=90)[1]
check(p.returncode == 0, f"record ends well ({p.returncode}: {err})")
time.sleep(0.5)
lines = list(sub.lines())
sub.stop()
games = games_of(lines)
same_as_record(games, slt, "recording")
topics = {t for _, t, _ in lines if t.startswith("tobrak/")}
ids = {t.split("/")[1] for t in topics}
check(len(ids) == 1 and all(c.isascii() and c not in "/+# " for c in next(iter(ids))), f"one safe machine id {ids}")
mid = next(iter(ids))
check(mid.startswith("pro-1-"), f"the id's slug is the ASCII of the name: {mid}")
bonuses = [json.loads(pl) for _, t, pl in lines if t.endswith("/bonus")]
check([x["seq"] for x in bonuses] == list(range(1, len(bonuses) + 1)), "bonus seq 1, 2, …")
# Each run of BB or RB games in the record is one bonus start of that kind.
rows = record_rows(slt)
runs = [r["state"] for i, r in enumerate(rows) if r["state"] != "normal" and (i == 0 or rows[i - 1]["state"] != r["state"])]
starts = [x["kind"] for x in bonuses if x["event"] == "start"]
check(bool(runs) and starts == runs, f"a bonus start for each bonus of the record: {starts} / {runs}")
ends = [x for x in bonuses if x["event"] == "end"]
check(all(isinstance(x["gain"], int) for x in ends) and len(ends) in (len(starts), len(starts) - 1),
      "a bonus end with its gain for each bonus that ended")
states = [json.loads(pl) for _, t, pl in lines if t.endswith("/state")]
check(bool(states) and states[-1]["games"] == 150, "the last state holds all 150 games")
online = [pl for _, t, pl in lines if t.endswith("/online")]
check(online[:1] == ["online"] and online[-1:] == ["offline"], f"online, then offline at the end: {online}")
retained = subprocess.run(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(b.port), "-t", f"tobrak/{mid}/state",
                           "-C", "1", "-W", "5"], capture_output=True, text=True).stdout
check(retained and json.loads(retained)["games"] == 150, "the state is retained")


def template_value(template, state):
    """What Home Assistant makes of '{{ value_json.a.b }}' on the state; None when a field is missing."""
    m = re.fullmatch(r"\{\{ value_json((?:\.\w+)+) \}\}", template)
    if not m:
        return None
    for key in m.group(1)[1:].split("."):
        if not isinstance(state, dict) or key not in state:
            return None
        state = state[key]
    return state


# Home Assistant's discovery: one retained config per sensor of the machine's device, read from its state.
configs = {t: json.loads(pl) for _, t, pl in lines if t.startswith("homeassistant/")}
retained = subprocess.run(["mosquitto_sub", "-h", "127.0.0.1", "-p", str(b.port), "-t", "homeassistant/#",
                           "-C", str(max(len(configs), 1)), "-W", "5", "-F", "%t"], capture_output=True, text=True)
check(set(retained.stdout.split()) == set(configs), f"the discovery configs are retained: {retained.stdout}")
fields = {t.split("/")[2].removeprefix(f"tobrak_{mid}_"): c for t, c in configs.items()}
check({"games", "balance", "bb", "rb"} <= set(fields) and
      all(t == f"homeassistant/sensor/tobrak_{mid}_{f}/config" for f, t in zip(fields, configs)),
      f"a sensor each for games, balance, BB and RB: {sorted(configs)}")
check(len({c.get("unique_id") for c in configs.values()}) == len(configs), "each sensor its own unique_id")
for f, c in fields.items():
    check(c.get("state_topic") == f"tobrak/{mid}/state" and c.get("availability_topic") == f"tobrak/{mid}/online" and
          (c.get("payload_available"), c.get("payload_not_available")) == ("online", "offline"),
          f"{f}: read from the state, available while online: {c}")
    check(c.get("device", {}).get("identifiers") == [f"tobrak_{mid}"] and c["device"].get("name") == "見本 Pro 1",
          f"{f}: on the machine's device: {c.get('device')}")
    check(isinstance(template_value(c.get("value_template", ""), states[-1]), int),
          f"{f}: its template finds a number in the state: {c.get('value_template')}")
value = {f: template_value(c.get("value_template", ""), states[-1]) for f, c in fields.items()}
check(value.get("games") == 150 and value.get("bb") == starts.count("BB") and value.get("rb") == starts.count("RB"),
      f"the sensors read the games and bonuses the record has: {value} / {starts}")
check(value.get("balance") == sum(int(r["out"]) - int(r["in"]) for r in rows), f"the balance sensor: {value}")
queue = os.path.join(jdir, f"mqtt-{mid}.queue")
check(os.path.exists(queue) and os.path.getsize(queue) == 0, "the queue on disk is cut once all arrived")
check("MQTT" not in err, f"nothing told when the broker was there: {err}")
# From a bonus's poll to the subscriber on loopback.
lat = [(rcv * 1000 - json.loads(pl)["ms"]) for rcv, t, pl in lines if t.endswith("/bonus")]
if lat:
    print(f"bonus poll → subscriber: median {sorted(lat)[len(lat) // 2]:.1f} ms, max {max(lat):.1f} ms")

# A different prefix, and an address with a password in it is refused without printing it.
sub = Subscriber(b, "halls/a/#", "sub1b", extra=("-t", "homeassistant/#"))
p = record("--games", "20", "--fast", "--mqtt", url, "--mqtt-prefix", "halls/a", machine="x")
p.communicate(timeout=60)
time.sleep(0.3)
got = games_of(sub.lines())
sub.stop()
check(sorted(got) == list(range(1, 21)), f"--mqtt-prefix: 20 games under halls/a/ ({len(got)})")
check({t for _, t, _ in sub.lines() if t.startswith("homeassistant/")} == set(configs),
      "no discovery without --ha-discovery")
p = record("--games", "5", "--fast", "--ha-discovery", machine="x")
err = p.communicate(timeout=30)[1]
check(p.returncode == 2 and "--mqtt" in err, f"--ha-discovery without a broker refused: {err}")
p = record("--games", "5", "--fast", "--mqtt", f"mqtt://me:sekrit99@127.0.0.1:{b.port}", machine="x")
err = p.communicate(timeout=30)[1]
check(p.returncode == 2 and "--mqtt-auth" in err and "sekrit99" not in err, f"password in the address refused: {err}")

# Throughput: a fast recording, all its games to the subscriber.
sub = Subscriber(b, "tobrak/+/game", "sub1c")
t0 = time.time()
p = record("--games", "5000", "--fast", "--mqtt", url, machine="fast")
p.communicate(timeout=120)
ok = sub.wait(lambda ls: len(games_of(ls)) >= 5000, 60)
dt = time.time() - t0
sub.stop()
check(ok, "5000 fast games all arrive")
print(f"5000 games recorded and received in {dt:.2f} s ({5000 / dt:.0f} games/s)")

# (2) The broker stopped and started mid-session: every game arrives, equal to the record.
sub = Subscriber(b, "tobrak/+/game", "sub2")
slt = os.path.join(work, "two.slt")
jdir = os.path.join(work, "j2")
p = record("--seed", "9", "--speed", "100", "--games", "300", "--save", slt, "--journal", jdir, "--mqtt", url,
           machine="restart")
check(sub.wait(lambda ls: len(games_of(ls)) >= 20, 30), "games arrive before the broker stops")
b.stop()
sub.stop()
before = games_of(sub.lines())
time.sleep(3)
b.start()
sub = Subscriber(b, "tobrak/+/game", "sub2", part="-again")  # the same persistent session
err = p.communicate(timeout=120)[1]
check(p.returncode == 0, f"record ends well across the restart ({p.returncode})")
time.sleep(1)
sub.stop()
games = dict(before)
games.update(games_of(sub.lines()))
print(f"broker restart: {len(before)} games before, {len(games)} in all")
same_as_record(games, slt, "broker restarted")
check(err.count("is away") == 1, f"the broker away is told once: {err}")
check("is back" in err, f"the broker back is told: {err}")

# A broker away for the whole run: its games wait in the queue and the next run sends them first.
jdir = os.path.join(work, "j-late")
b.stop()
p = record("--games", "10", "--fast", "--journal", jdir, "--mqtt", url, machine="late")
err = p.communicate(timeout=60)[1]
check(p.returncode == 0 and err.count("is away") == 1 and "10 messages" in err, f"away all along: told, kept: {err}")
b.start()
sub = Subscriber(b, "tobrak/+/game", "sub-late")
p = record("--games", "3", "--fast", "--journal", jdir, "--mqtt", url, machine="late")
p.communicate(timeout=60)
time.sleep(0.3)
sub.stop()
late = [json.loads(pl) for _, _, pl in sub.lines()]
by_run = {}
for g in late:
    by_run.setdefault(g["run"], set()).add(g["seq"])
check(sorted(len(v) for v in by_run.values()) == [3, 10] and late[0]["seq"] == 1 and
      min(by_run, key=lambda r: r) == late[0]["run"], f"the earlier run's 10 games first, then the new 3: {by_run}")
queues = glob.glob(os.path.join(jdir, "mqtt-late-*.queue"))
check(len(queues) == 1 and os.path.getsize(queues[0]) == 0, f"the queue is cut once sent: {queues}")

# (3) A recorder killed: "offline" by the last will.
sub = Subscriber(b, "tobrak/+/online", "sub3")
p = record("--speed", "100", "--mqtt", url, machine="killed")
check(sub.wait(lambda ls: any(pl == "online" for _, _, pl in ls), 20), "online while recording")
p.send_signal(signal.SIGKILL)
p.wait(10)
check(sub.wait(lambda ls: [pl for _, _, pl in ls][-1:] == ["offline"], 20), "offline after kill -9")
sub.stop()
b.stop()

# (4) Logins: the right one publishes, a wrong password is told clearly and the recording goes on.
pw = os.path.join(work, "passwd")
password_file(pw, "tobrak", "right-pass")
b = Broker("auth", f"allow_anonymous false\npassword_file {pw}\n")
b.start()
url = f"mqtt://127.0.0.1:{b.port}"
good, bad = os.path.join(work, "good.auth"), os.path.join(work, "bad.auth")
with open(good, "w") as f:
    f.write("tobrak\nright-pass\n")
with open(bad, "w") as f:
    f.write("tobrak\nwrong-pass\n")
sub = Subscriber(b, "tobrak/+/game", "sub4", "tobrak", "right-pass")
p = record("--games", "30", "--fast", "--mqtt", url, "--mqtt-auth", good, machine="auth")
err = p.communicate(timeout=60)[1]
time.sleep(0.3)
sub.stop()
check(p.returncode == 0 and sorted(games_of(sub.lines())) == list(range(1, 31)), f"the right login publishes: {err}")
slt = os.path.join(work, "four.slt")
p = record("--seed", "4", "--speed", "100", "--games", "60", "--save", slt, "--mqtt", url, "--mqtt-auth", bad,
           machine="auth2")
out, err = p.communicate(timeout=90)
check(p.returncode == 0, f"a refused login: recording goes on ({p.returncode})")
check(len(record_rows(slt)) == 60, "a refused login: the record has its 60 games")
check(err.count("refused the connection") == 1 and "recording goes on" in err, f"the refusal told once: {err}")
check("wrong-pass" not in err, "the password is never printed")
p = record("--games", "5", "--fast", "--mqtt", url, "--mqtt-auth", os.path.join(work, "none.auth"), machine="x")
err = p.communicate(timeout=30)[1]
check(p.returncode == 2 and "cannot read the MQTT login file" in err, f"a missing login file: {err}")
b.stop()

# TLS: a broker whose certificate the test's own CA signed; checked against another CA it is refused.
if shutil.which("openssl"):
    tls = os.path.join(work, "tls")
    make_tls(tls)
    b = Broker("tls", f"cafile {tls}/ca.crt\ncertfile {tls}/srv.crt\nkeyfile {tls}/srv.key\nallow_anonymous true\n")
    b.start()
    url = f"mqtts://127.0.0.1:{b.port}"
    sub = Subscriber(b, "tobrak/+/game", "sub5", extra=("--cafile", f"{tls}/ca.crt"))
    p = record("--games", "25", "--fast", "--mqtt", url, "--mqtt-ca", f"{tls}/ca.crt", machine="tls")
    err = p.communicate(timeout=60)[1]
    time.sleep(0.3)
    sub.stop()
    check(p.returncode == 0 and sorted(games_of(sub.lines())) == list(range(1, 26)), f"25 games over TLS: {err}")
    p = record("--games", "25", "--fast", "--mqtt", url, "--mqtt-ca", f"{tls}/other.crt", machine="tls2")
    err = p.communicate(timeout=60)[1]
    check(p.returncode == 0 and err.count("is away") == 1, f"a certificate of another CA: told once, recorded: {err}")
    p = record("--games", "5", "--fast", "--mqtt", f"mqtt://127.0.0.1:{b.port}", "--mqtt-ca", f"{tls}/ca.crt",
               machine="x")
    check(p.communicate(timeout=30)[1].count("mqtts://") == 1 and p.returncode == 2, "a CA file for mqtt:// refused")
    b.stop()
else:
    print("the TLS part skipped: no openssl")

if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("ok")
