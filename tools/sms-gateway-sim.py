#!/usr/bin/env python3
"""SMS gateway simulator: answers the gateway's HTTP/JSON calls the way the
SMS libraries expect, keeps balances and connections in memory and records
every call so that tests can check what the libraries sent.

    python3 tools/sms-gateway-sim.py --port 8765 [--accounts FILE] [--delay-ms D] [--verbose]

The protocol is described in docs/sms-gateway.md.
"""

import argparse
import base64
import binascii
import copy
import hashlib
import json
import re
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

COMPANY_CODE = "KX-3RM-QD"
LMS_PRICE = 50
SMS_MAX_BYTES = 90  # CP949 bytes, the limit of one short message
LMS_MAX_BYTES = 2000
PICTURE_TYPES = (".jpg", ".jpeg")

DEMO_ACCOUNTS = [
    {"id": "demo", "password": "demo", "balance": 10000, "price": 19,
     "name": "데모 클럽", "sender": ["010", "1234", "5678"]},
]

# bilox codes
OK = 1
DUPLICATE = 0
BAD_NUMBER = 11
SEND_FAILED = 22
UNKNOWN_ID = 41
NO_BALANCE = 67
BAD_COMPANY = 68
NO_MESSAGE = 77
BAD_DATE = 84
BAD_FORMAT = 88
# biloxms results
MMS_SENT = 1
MMS_NO_BALANCE = 67
MMS_SYSTEM_ERROR = 69
MMS_UNKNOWN_ID = 73
MMS_FILE_OPEN = 79
MMS_BAD_NUMBER = 80
MMS_BAD_CONTENT = 85


class BadField(Exception):
    """A field that is missing or of the wrong JSON type."""


def text(body, key, required=False):
    value = body.get(key)
    if value is None:
        if required:
            raise BadField(key)
        return ""
    if not isinstance(value, str):
        raise BadField(key)
    return value


def integer(body, key):
    value = body.get(key)
    # bool is an int in Python but never a valid count or handle
    if not isinstance(value, int) or isinstance(value, bool):
        raise BadField(key)
    return value


def parts(body, key):
    value = body.get(key)
    if value is None:
        return ["", "", ""]
    if not isinstance(value, list) or len(value) != 3 or not all(isinstance(p, str) for p in value):
        raise BadField(key)
    return value


def cp949_len(s):
    try:
        return len(s.encode("cp949"))
    except UnicodeEncodeError:
        return None


class Gateway:
    """All state of the simulated gateway; every method runs under the lock."""

    def __init__(self, accounts, delay_ms):
        self.lock = threading.Lock()
        self.start_accounts = copy.deepcopy(accounts)
        self.start_delay = delay_ms
        self.calls = []
        self.reset_all()

    def reset_all(self):
        self.accounts = {}
        self.set_accounts(self.start_accounts)
        self.refuse = {}
        self.delay_ms = self.start_delay
        self.garbage = False
        self.status = 200
        self.handles = {}  # handle -> "sms" / "mms"
        self.next_handle = 1001
        self.next_message = 1
        self.calls = []
        self.pictures = []  # every picture a unit call carried, decoded

    def set_accounts(self, accounts):
        table = {}
        for a in accounts:
            if not isinstance(a, dict) or not isinstance(a.get("id"), str):
                raise ValueError("an account needs an id")
            sender = a.get("sender", ["010", "0000", "0000"])
            if not isinstance(sender, list):
                raise ValueError("sender must be a list of three parts")
            table[a["id"]] = {
                "id": a["id"],
                "password": str(a.get("password", "")),
                "balance": int(a.get("balance", 0)),
                "price": int(a.get("price", 19)),
                "name": str(a.get("name", a["id"])),
                "sender": [str(p) for p in sender][:3] + [""] * (3 - len(sender[:3])),
            }
        self.accounts = table

    def configure(self, body):
        if "accounts" in body:
            if not isinstance(body["accounts"], list):
                raise ValueError("accounts must be a list")
            self.set_accounts(body["accounts"])
        if "refuse" in body:
            refuse = body["refuse"]
            if not isinstance(refuse, dict):
                raise ValueError("refuse must be an object")
            self.refuse = {digits(k): int(v) for k, v in refuse.items()}
        if "delayMs" in body:
            self.delay_ms = max(0, int(body["delayMs"]))
        if "garbage" in body:
            self.garbage = bool(body["garbage"])
        if "status" in body:
            self.status = int(body["status"])

    def state(self):
        return {
            "accounts": list(self.accounts.values()),
            "refuse": self.refuse,
            "delayMs": self.delay_ms,
            "garbage": self.garbage,
            "status": self.status,
            "handles": sorted(self.handles),
        }

    def open_handle(self, kind):
        handle = self.next_handle
        self.next_handle += 1
        self.handles[handle] = kind
        return handle

    def holds(self, body, kind):
        handle = body.get("handle")
        return isinstance(handle, int) and self.handles.get(handle) == kind

    # --- SMS library (bilox) ---

    def cash(self, body):
        account = self.accounts.get(text(body, "id"))
        company = text(body, "company")
        if account is None:
            return {"code": UNKNOWN_ID, "balance": 0, "price": 0}
        if company and company != COMPANY_CODE:
            return {"code": BAD_COMPANY, "balance": 0, "price": 0}
        return {"code": OK, "balance": account["balance"], "price": account["price"]}

    def login(self, body):
        empty = {"name": "", "sender": ["", "", ""], "balance": 0, "price": 0}
        account = self.accounts.get(text(body, "id"))
        company = text(body, "company")
        if account is None:
            return dict(empty, code=UNKNOWN_ID)
        if company and company != COMPANY_CODE:
            return dict(empty, code=BAD_COMPANY)
        if text(body, "password") != account["password"]:
            return dict(empty, code=BAD_FORMAT)
        return {"code": OK, "name": account["name"], "sender": account["sender"],
                "balance": account["balance"], "price": account["price"]}

    def sms_connect(self, body):
        return {"code": 0, "handle": self.open_handle("sms")}

    def sms_close(self, body):
        if not self.holds(body, "sms"):
            return {"code": SEND_FAILED}
        del self.handles[body["handle"]]
        return {"code": 0}

    def sms_message(self, body, count=1):
        """Checks shared by the batch send and the single send; returns a code."""
        account = self.accounts.get(text(body, "id"))
        if account is None:
            return UNKNOWN_ID
        if text(body, "company") != COMPANY_CODE:
            return BAD_COMPANY
        message = text(body, "message")
        if not message.strip():
            return NO_MESSAGE
        size = cp949_len(message)
        if size is None or size > SMS_MAX_BYTES:
            return BAD_FORMAT
        if not re.fullmatch(r"\d{8}", text(body, "date")) or not re.fullmatch(r"\d{6}", text(body, "time")):
            return BAD_DATE
        to = "".join(parts(body, "to"))
        if to in self.refuse:
            return self.refuse[to]
        if not re.fullmatch(r"\d{9,12}", to):
            return BAD_NUMBER
        if account["balance"] < account["price"] * count:
            return NO_BALANCE
        account["balance"] -= account["price"] * count
        return OK

    def sms_send(self, body):
        if not self.holds(body, "sms"):
            return {"code": SEND_FAILED, "out1": 0, "out2": 0}
        for key in ("batchTotal", "batchIndex", "overallIndex"):
            integer(body, key)
        code = self.sms_message(body)
        if code != OK:
            return {"code": code, "out1": 0, "out2": 0}
        serial = self.next_message
        self.next_message += 1
        return {"code": code, "out1": serial, "out2": self.accounts[body["id"]]["balance"]}

    def sms_unit(self, body):
        count = integer(body, "count")
        if count < 1:
            return {"code": BAD_FORMAT}
        return {"code": self.sms_message(body, count)}

    # --- MMS library (biloxms) ---

    def mms_connect(self, body):
        return {"ok": True, "handle": self.open_handle("mms")}

    def mms_close(self, body):
        if not self.holds(body, "mms"):
            return {"ok": False, "result": SEND_FAILED}
        del self.handles[body["handle"]]
        return {"ok": True, "result": 0}

    def mms_message(self, body, picture=b""):
        account = self.accounts.get(text(body, "id"))
        if account is None or text(body, "company") != COMPANY_CODE:
            return MMS_UNKNOWN_ID
        message = text(body, "message")
        size = cp949_len(message)
        if (not message.strip() and not picture) or size is None or size > LMS_MAX_BYTES:
            return MMS_SYSTEM_ERROR
        to = text(body, "to")
        if to in self.refuse:
            return self.refuse[to]
        if not re.fullmatch(r"\d{9,12}", to):
            return MMS_BAD_NUMBER
        if account["balance"] < LMS_PRICE:
            return MMS_NO_BALANCE
        account["balance"] -= LMS_PRICE
        return MMS_SENT

    def mms_send(self, body):
        if not self.holds(body, "mms"):
            return {"ok": False, "result": 0}
        for key in ("first", "last"):
            integer(body, key)
        return {"ok": True, "result": self.mms_message(body)}

    def mms_unit(self, body):
        encoded = text(body, "picture")
        picture = b""
        if encoded:
            try:
                picture = base64.b64decode(encoded, validate=True)
            except (binascii.Error, ValueError):
                return {"ok": True, "result": MMS_FILE_OPEN}
            if not text(body, "pictureName").lower().endswith(PICTURE_TYPES):
                return {"ok": True, "result": MMS_BAD_CONTENT}
        result = self.mms_message(body, picture)
        if picture:
            # Kept so that a test can check the bytes arrived as they were in the file.
            self.pictures.append({"name": text(body, "pictureName"), "to": text(body, "to"),
                                  "result": result, "size": len(picture),
                                  "sha256": hashlib.sha256(picture).hexdigest(),
                                  "base64": base64.b64encode(picture).decode("ascii")})
        return {"ok": True, "result": result}


ROUTES = {
    "/v1/cash": Gateway.cash,
    "/v1/login": Gateway.login,
    "/v1/sms/connect": Gateway.sms_connect,
    "/v1/sms/close": Gateway.sms_close,
    "/v1/sms/send": Gateway.sms_send,
    "/v1/sms/unit": Gateway.sms_unit,
    "/v1/mms/connect": Gateway.mms_connect,
    "/v1/mms/close": Gateway.mms_close,
    "/v1/mms/send": Gateway.mms_send,
    "/v1/mms/unit": Gateway.mms_unit,
}


def digits(s):
    return re.sub(r"\D", "", str(s))


def bad_field_answer(path):
    # A field of the wrong type is the libraries' "data format" error, not a transport
    # one, so the answer keeps the endpoint's full shape.
    if path.startswith("/v1/mms/"):
        return {"ok": True, "result": MMS_SYSTEM_ERROR}
    answer = {"code": BAD_FORMAT}
    if path == "/v1/sms/send":
        answer.update(out1=0, out2=0)
    elif path == "/v1/cash":
        answer.update(balance=0, price=0)
    elif path == "/v1/login":
        answer.update(name="", sender=["", "", ""], balance=0, price=0)
    return answer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "sms-gateway-sim/1"
    timeout = 30  # a client that never finishes its body must not hold a thread forever
    disable_nagle_algorithm = True  # headers and body go out in two writes; no 40 ms stall per call

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("%s %s\n" % (self.address_string(), fmt % args))

    def answer(self, status, payload=None, raw=None):
        data = raw if raw is not None else json.dumps(payload, ensure_ascii=False).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "text/plain" if raw is not None else "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        """Returns (parsed object or None, raw text)."""
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            length = 0
        raw = self.rfile.read(length) if length > 0 else b""
        try:
            text_body = raw.decode("utf-8")
        except UnicodeDecodeError:
            return None, raw.decode("utf-8", "replace")
        if not text_body.strip():
            return {}, text_body
        try:
            parsed = json.loads(text_body)
        except ValueError:
            return None, text_body
        return (parsed if isinstance(parsed, dict) else None), text_body

    def do_GET(self):
        gw = self.server.gateway
        if self.path == "/sim/calls":
            with gw.lock:
                calls = list(gw.calls)
            self.answer(200, calls)
        elif self.path == "/sim/pictures":
            with gw.lock:
                pictures = list(gw.pictures)
            self.answer(200, pictures)
        elif self.path == "/sim/config":
            with gw.lock:
                state = gw.state()
            self.answer(200, state)
        else:
            self.answer(404, {"error": "not found"})

    def do_POST(self):
        gw = self.server.gateway
        body, raw = self.read_body()
        if self.path.startswith("/sim/"):
            self.control(gw, body)
            return
        with gw.lock:
            entry = {"path": self.path, "body": body}
            if body is None:
                entry["raw"] = raw
            gw.calls.append(entry)
            delay, garbage, status = gw.delay_ms, gw.garbage, gw.status
        if delay:
            time.sleep(delay / 1000.0)
        if body is None:
            self.answer(400, {"error": "the body is not a JSON object"})
            return
        route = ROUTES.get(self.path)
        if route is None:
            self.answer(404, {"error": "not found"})
            return
        if garbage:
            self.answer(200, raw=b"<html>gateway maintenance</html>")
            return
        if status != 200:
            self.answer(status, {"error": "configured status"})
            return
        with gw.lock:
            try:
                result = route(gw, body)
            except BadField:
                result = bad_field_answer(self.path)
        self.answer(200, result)

    def control(self, gw, body):
        if body is None:
            self.answer(400, {"error": "the body is not a JSON object"})
            return
        with gw.lock:
            if self.path == "/sim/reset":
                if body.get("all"):
                    gw.reset_all()
                else:
                    gw.calls = []
                    gw.pictures = []
                self.answer(200, {"ok": True})
            elif self.path == "/sim/config":
                try:
                    gw.configure(body)
                except (TypeError, ValueError) as e:
                    self.answer(400, {"error": str(e)})
                    return
                self.answer(200, gw.state())
            else:
                self.answer(404, {"error": "not found"})

    def do_PUT(self):
        self.answer(405, {"error": "use POST"})

    do_DELETE = do_PUT


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that hangs up mid-answer must not spill a traceback on every test.
        if self.verbose:
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="SMS gateway simulator")
    parser.add_argument("--port", type=int, default=8765, help="0 picks a free port")
    parser.add_argument("--accounts", help="JSON file: a list of {id, password, balance, price[, name, sender]}")
    parser.add_argument("--delay-ms", type=int, default=0, help="wait this long before every gateway answer")
    parser.add_argument("--verbose", action="store_true", help="log every request on stderr")
    args = parser.parse_args()

    accounts = DEMO_ACCOUNTS
    if args.accounts:
        with open(args.accounts, encoding="utf-8") as f:
            accounts = json.load(f)
    gateway = Gateway(accounts, max(0, args.delay_ms))

    server = Server(("127.0.0.1", args.port), Handler)
    server.gateway = gateway
    server.verbose = args.verbose
    print("listening on http://127.0.0.1:%d" % server.server_address[1], flush=True)
    for a in gateway.accounts.values():
        print("account: id=%s password=%s balance=%d price=%d" % (a["id"], a["password"], a["balance"], a["price"]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
