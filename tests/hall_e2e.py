#!/usr/bin/env python3
"""The hall page end to end: three simulated machines publish to a real Mosquitto
(password file, a TLS listener for the page), tobrak-cli hall shows a tile for each
in headless Chromium; a broker stopped and started mid-session loses no game for
the page (what it received equals each logger's saved record); a logger killed
shows offline; a wrong password is told clearly; the token and listen rules hold.
usage: hall_e2e.py CLI_BINARY WORKDIR      (exit 77: skipped)"""
import csv
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from mqtt_rig import Broker, free_port, make_tls, need_mosquitto, password_file, skip  # noqa: E402
from web_rig import dom, events, get, need_chromium  # noqa: E402

cli, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
need_mosquitto()
need_chromium()
if not shutil.which("openssl"):
    skip("openssl is not installed")

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def login(name, user, password):
    path = os.path.join(work, name)
    with open(path, "w") as f:
        f.write(f"{user}\n{password}\n")
    return path


tls = os.path.join(work, "tls")
make_tls(tls)
pw = os.path.join(work, "passwd")
password_file(pw, "logger", "log-pass")
subprocess.run(["mosquitto_passwd", "-b", pw, "hall", "hall-pass"], check=True, capture_output=True)
tls_port = free_port()
b = Broker(work, "broker", f"allow_anonymous false\npassword_file {pw}\n"
           f"listener {tls_port} 127.0.0.1\ncafile {tls}/ca.crt\ncertfile {tls}/srv.crt\nkeyfile {tls}/srv.key\n")
b.start()
plain = f"mqtt://127.0.0.1:{b.port}"
logger_auth = login("logger.auth", "logger", "log-pass")
hall_auth = login("hall.auth", "hall", "hall-pass")


def hall(*args):
    """tobrak-cli hall; returns it with the page's address it prints (None if it ended first)."""
    err = open(os.path.join(work, f"hall-{time.time():.3f}.err"), "w+")
    p = subprocess.Popen([cli, "hall", *args], stdout=subprocess.DEVNULL, stderr=err, text=True)
    for _ in range(200):
        err.seek(0)
        m = re.search(r"hall page: (http://\S+)", err.read())
        if m:
            return p, m.group(1), err
        if p.poll() is not None:
            break
        time.sleep(0.05)
    return p, None, err


def told(err):
    err.seek(0)
    return err.read()


def record(i, *args):
    return subprocess.Popen([cli, "record", "--board", "sim", "--no-library", "--machine", f"サンプル機 {i}",
                             "--hall", "テストホール", "--number", str(i), "--journal", os.path.join(work, f"j{i}"),
                             "--mqtt", plain, "--mqtt-auth", logger_auth, *args],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def tiles(base):
    status, body = get(base + "/api/hall?token=sesame")
    return {m["number"]: m for m in json.loads(body)["machines"]} if status == 200 else {}


def wait(pred, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if pred():
            return True
        time.sleep(0.2)
    return False


# The page: on a fixed port, so that its session on the broker is kept across a restart; over TLS, with its login.
page_port = free_port()
h, url, herr = hall("--broker", f"mqtts://127.0.0.1:{tls_port}", "--mqtt-ca", f"{tls}/ca.crt", "--mqtt-auth",
                    hall_auth, "--listen", f"127.0.0.1:{page_port}", "--token", "sesame")
check(url is not None, f"the hall page starts: {told(herr)}")
if url is None:
    sys.exit(1)
base = f"http://127.0.0.1:{page_port}"
check(get(base + "/api/hall")[0] == 401, "without the token: 401")
check(get(base + "/api/hall?token=nope")[0] == 401, "a wrong token: 401")
check(next(events(page_port, "")) == 401, "the event stream without the token: 401")

slts = {n: os.path.join(work, f"m{n}.slt") for n in ("11", "12", "13")}
games = 300
loggers = {n: record(n, "--seed", n, "--speed", "100", "--games", str(games), "--save", slts[n]) for n in slts}
killed = record("99", "--seed", "5", "--speed", "100")
check(wait(lambda: len(tiles(base)) == 4 and all(t["games"] > 0 for t in tiles(base).values()), 30),
      f"four tiles with games: {sorted(tiles(base))}")

# The page in a browser: a tile for every machine, named by its number and name.
page = dom(f"{base}/?token=sesame")
found = re.findall(r'<div class="tile[^"]*" data-id="([a-z0-9-]+)"', page)
check(len(found) == 4, f"four tiles in the browser: {found}")
for n in ("11", "12", "13", "99"):
    check(f'<span class="no">{n}<small>番台</small></span>' in page and f"サンプル機 {n}" in page,
          f"machine {n}'s tile shows its number and name")
check("稼働中" in page, "the tiles say their loggers are online")

# The stream: a hello with every tile, then the tiles that change.
stream = events(page_port, "?token=sesame")
hello = next(stream)
check(hello.get("event") == "hello" and len(hello["state"]["machines"]) == 4, "the stream begins with every tile")
changed = next(stream)
check(changed.get("event") == "tiles" and changed["machines"], "changed tiles follow")
stream.close()

# The broker stopped and started mid-session.
check(wait(lambda: all(tiles(base).get(n, {}).get("last_game", 0) >= 30 for n in slts), 30), "games arrive first")
b.stop()


def broker_there():
    status, body = get(base + "/api/hall?token=sesame")
    return json.loads(body).get("broker") if status == 200 else None


check(wait(lambda: broker_there() is False, 10), "the page says the broker is away")
check('id="broker" class="away"' in dom(f"{base}/?token=sesame"), "the browser shows the broker away")
b.start()
check(wait(lambda: broker_there() is True, 15), "the page says the broker is back")
for n, p in loggers.items():
    err = p.communicate(timeout=150)[1]
    check(p.returncode == 0, f"logger {n} ends well across the restart ({p.returncode}: {err[-300:]})")
check(wait(lambda: all(not tiles(base).get(n, {}).get("online", True) for n in slts), 30),
      "the three ended loggers are offline")
for n, slt in slts.items():
    text = subprocess.run([cli, "export", slt, "--csv", "-"], capture_output=True, text=True, check=True).stdout
    rows = list(csv.DictReader(io.StringIO(text)))
    balance, after = 0, {}
    for r in rows:
        balance += int(r["out"]) - int(r["in"])
        after[int(r["game"])] = balance
    t = tiles(base)[n]
    check(len(rows) == games, f"machine {n}: the saved record has {games} games ({len(rows)})")
    check(t["seen"] == {"games": games, "missed": 0, "repeated": t["seen"]["repeated"]} and t["last_game"] == games,
          f"machine {n}: every game reached the page, none missing: {t['seen']}, last {t['last_game']}")
    check(t["games"] == games and t["balance"] == balance, f"machine {n}: games and 差枚 as saved ({t['games']}, "
          f"{t['balance']} / {balance})")
    check(all(after.get(g) == v for g, v in t["graph"]) and t["graph"][-1] == [games, balance],
          f"machine {n}: the small graph's points are the record's balances")
print("broker restart: " + ", ".join(f"{n}: {tiles(base)[n]['seen']}" for n in slts))
check(told(herr).count("is away") == 1 and "is back" in told(herr), f"the page tells the broker away once: "
      f"{told(herr)}")

# A logger killed: its tile goes offline by the broker's last will.
check(tiles(base)["99"]["online"], "the fourth logger is online")
killed.send_signal(signal.SIGKILL)
killed.wait(10)
check(wait(lambda: not tiles(base)["99"]["online"], 20), "a killed logger's tile is offline")
check("オフライン" in dom(f"{base}/?token=sesame"), "the browser shows it offline")
h.send_signal(signal.SIGTERM)
check(h.wait(10) == 0, "the page ends cleanly on SIGTERM")

# A wrong password: told clearly, the page does not pretend to show anything.
wrong = login("wrong.auth", "hall", "not-the-pass")
p, url, err = hall("--broker", plain, "--mqtt-auth", wrong, "--listen", "127.0.0.1:0")
try:
    rc = p.wait(20)
except subprocess.TimeoutExpired:
    p.kill()
    rc = None
text = told(err)
check(rc == 1 and "refused the connection" in text and "check the user and password" in text,
      f"a wrong password ends the page with why ({rc}): {text}")
check("not-the-pass" not in text, "the password is never printed")

# Beyond this machine only with a token; a password in the broker's address is refused.
p, url, err = hall("--broker", plain, "--listen", "0.0.0.0:0")
check(p.wait(10) == 2 and "--token" in told(err), f"0.0.0.0 without a token is refused: {told(err)}")
p, url, err = hall("--broker", f"mqtt://hall:hall-pass@127.0.0.1:{b.port}", "--listen", "127.0.0.1:0")
check(p.wait(10) == 2 and "hall-pass" not in told(err), f"a password in the address is refused: {told(err)}")
b.stop()

if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("ok")
