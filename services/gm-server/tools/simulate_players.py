#!/usr/bin/env python3
"""Plays many simulated players against a GM service, so that its dashboard has data to show.

Each player speaks the protocol as the game does (initialize, then progress steps, sessions
with ad impressions, the odd payment) and behaves with a realistic spread: skill varies,
levels grow harder, losses make a player more likely to stop, sessions vary in length, and
the two A/B groups the service assigns differ (group 2 gets an easier curve). Days pass on the
service's simulated clock (`POST /admin/clock`, which a service started with
`--simulated-clock` accepts from this machine), so the figures per day have a history.

    simulate_players.py --url https://127.0.0.1:8443/gm --ca tls/ca.pem --config config.json \\
        --players 2000 --days 14 --seed 1
"""

import argparse
import concurrent.futures
import http.client
import json
import math
import random
import ssl
import sys
import threading
import urllib.parse
import uuid

DAY_MS = 24 * 3600 * 1000


class Service:
    """One keep-alive HTTPS connection per thread to the service."""

    def __init__(self, url, ca, game_id, secret_key):
        parsed = urllib.parse.urlsplit(url)
        self.host, self.port = parsed.hostname, parsed.port or 443
        self.base = parsed.path.rstrip("/")
        self.context = ssl.create_default_context(cafile=ca) if ca else ssl.create_default_context()
        self.game_id, self.secret_key = game_id, secret_key
        self.local = threading.local()
        self.lock = threading.Lock()
        self.requests = 0
        self.errors = 0

    def connection(self):
        if getattr(self.local, "connection", None) is None:
            self.local.connection = http.client.HTTPSConnection(
                self.host, self.port, context=self.context, timeout=30)
        return self.local.connection

    def post(self, path, fields, headers=None):
        body = urllib.parse.urlencode(fields)
        all_headers = {"Content-Type": "application/x-www-form-urlencoded"}
        all_headers.update(headers or {})
        for attempt in range(2):
            connection = self.connection()
            try:
                connection.request("POST", path, body, all_headers)
                reply = connection.getresponse()
                data = reply.read()
                break
            except (http.client.HTTPException, OSError):
                connection.close()
                self.local.connection = None
                if attempt == 1:
                    self.count(error=True)
                    return None
        try:
            parsed = json.loads(data)
        except ValueError:
            parsed = None
        ok = reply.status == 200 and isinstance(parsed, dict) and parsed.get("ServerReturnCode") == 0
        self.count(error=not ok)
        return parsed if ok else None

    def count(self, error):
        with self.lock:
            self.requests += 1
            self.errors += int(error)

    def call(self, endpoint, fields):
        envelope = [("clientApiVersion", "1.1"), ("secretKey", self.secret_key),
                    ("gameId", str(self.game_id))]
        return self.post(f"{self.base}/{endpoint}", envelope + fields)

    def set_clock(self, offset_ms):
        headers = {"X-Gm-Admin": "1"}
        if self.post("/admin/clock", [("offsetMs", str(offset_ms))], headers) is None:
            sys.exit("simulate_players: the service refused /admin/clock "
                     "(start it with --simulated-clock)")


class Player:
    def __init__(self, rng):
        self.device_id = str(uuid.UUID(int=rng.getrandbits(128)))
        self.skill = rng.gauss(0.0, 1.0)
        self.patience = rng.uniform(0.5, 1.5)
        self.player_id = None
        self.group = 0
        self.level = 1
        self.gone = False
        self.started = False

    def difficulty(self, level):
        easier = 0.35 if self.group == 2 else 0.0
        return -1.6 + 0.11 * level + 0.5 * math.sin(level * 1.7) - easier

    def play_day(self, service, rng):
        """One day of this player: a few sessions of a few levels each."""
        if self.player_id is None:
            reply = service.call("initialize", [
                ("platform", "3"), ("environment", "3"), ("deviceId", self.device_id),
                ("userAge", "0"), ("lang", "en"), ("deviceModel", "Simulated"),
                ("deviceOs", "Linux"), ("clientVersion", "1.0"),
                ("refSource", "NotIntegrated"), ("adjustId", "NotIntegrated")])
            if reply is None:
                return
            self.player_id = reply["playerId"]
            self.group = int(reply.get("abTestGroup", 0))
        for _ in range(max(1, int(rng.expovariate(1 / 1.6)))):
            if self.gone:
                return
            self.play_session(service, rng)

    def play_session(self, service, rng):
        player = [("playerId", str(self.player_id))]
        steps = []
        if not self.started:
            steps.append({"stepName": "GameStart", "stepCount": 1,
                          "stepDuration": rng.randint(3, 20), "status": 1})
            self.started = True
        seconds = 0
        levels = max(1, int(rng.gauss(6, 3) * self.patience))
        losses = 0
        for _ in range(levels):
            win = rng.random() < 1 / (1 + math.exp(self.difficulty(self.level) - self.skill))
            duration = max(3, int(rng.lognormvariate(math.log(14 + self.level * 0.8), 0.45)))
            seconds += duration + rng.randint(4, 12)
            steps.append({"stepName": f"L{self.level:03d}", "stepCount": 1,
                          "stepDuration": duration, "status": int(win)})
            if win:
                self.level += 1
                losses = 0
            else:
                losses += 1
                if rng.random() < 0.08 * losses / self.patience:
                    self.gone = True
                    break
        service.call("updatePlayerProgress", player + [("progress", json.dumps(steps))])
        impressions = []
        interstitials = seconds // 150
        if interstitials:
            impressions.append({"n": "SimNet", "g": "default", "f": "Fullscreen",
                                "c": interstitials, "r": round(interstitials * 0.012, 4), "v": "1"})
        if rng.random() < 0.3:
            impressions.append({"n": "SimNet", "g": "default", "f": "Rewarded Video",
                                "c": 1, "r": 0.025, "v": "1"})
        impressions.append({"n": "SimNet", "g": "default", "f": "Banner",
                            "c": max(1, seconds // 30), "r": round(seconds / 30 * 0.0008, 4), "v": "1"})
        service.call("updateSession", player + [
            ("duration", str(seconds)),
            ("impressionData", json.dumps({"impressionDataList": impressions}))])
        if rng.random() < 0.01:
            service.call("payment", player + [
                ("isSubscription", "0"), ("receipt", f"simulated-{uuid.uuid4()}"),
                ("price", rng.choice(["0.99", "2.99", "4.99"])), ("currency", "EUR"),
                ("userInitiated", "1")])
        if rng.random() < 0.18 / self.patience:
            self.gone = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--url", required=True, help="the service's base URL, ending in /gm")
    parser.add_argument("--ca", help="the CA file that signed the service's certificate")
    parser.add_argument("--config", required=True, help="the service's config (game id, key)")
    parser.add_argument("--players", type=int, default=2000)
    parser.add_argument("--days", type=int, default=14)
    parser.add_argument("--threads", type=int, default=16)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    with open(args.config, encoding="utf-8") as file:
        game = json.load(file)["games"][0]
    service = Service(args.url, args.ca, game["gameId"], game["secretKey"])
    rng = random.Random(args.seed)
    players = []
    pool = concurrent.futures.ThreadPoolExecutor(args.threads)
    for day in range(args.days):
        service.set_clock(-(args.days - 1 - day) * DAY_MS)
        # More players arrive early on, as after a launch.
        arriving = int(args.players * 2 * (args.days - day) / (args.days * (args.days + 1)))
        players += [Player(rng) for _ in range(arriving)]
        playing = [p for p in players if not p.gone and rng.random() < 0.75]
        seeds = [rng.getrandbits(32) for _ in playing]
        list(pool.map(lambda pair: pair[0].play_day(service, random.Random(pair[1])),
                      zip(playing, seeds)))
        print(f"day {day + 1}/{args.days}: {len(players)} players, {len(playing)} played, "
              f"{service.requests} requests, {service.errors} errors", flush=True)
    service.set_clock(0)
    pool.shutdown()
    print(f"simulated {len(players)} players: {service.requests} requests, "
          f"{service.errors} errors")
    return 1 if service.errors else 0


if __name__ == "__main__":
    sys.exit(main())
