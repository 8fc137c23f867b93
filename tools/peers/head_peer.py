#!/usr/bin/env python3
"""A local head server for tests and local runs: HTTPS with a 4096-bit RSA key made at start.

    head_peer.py [--host ADDR] [--port N] [--record FILE] [--game-server HOST:PORT ...] [--servers FILE]
                 [--account-result N] [--plain-http] [--misbehave MODE] [--hang-seconds S] [--utc-time MS]
                 [--list-success true|false] [--server-version V] [--time-offset-ms MS] [--check-time on|off]
                 [--features FILE] [--key PEM --cert PEM] [--key-dir DIR [--make-key]]

It listens on --host (default 127.0.0.1; 127.0.0.2 is a second loopback address for a second head). At start it
makes a key and a self-signed certificate with openssl in a temporary folder and prints one JSON line on
stdout: {"port": N, "pubkey": "<upper-case hex of the DER RSA public key>"} - the client pins that key. Each
head makes its own key, unless --key and --cert name one to use (so that another local service can share it).
With --key-dir the key and certificate are kept in DIR: made there when DIR holds none yet, used as they are at
every later start (a key takes seconds to make); --make-key only makes them and exits.

Actions (GET, query string; replies are JSON):
  ?action=get_account&user_id=U&version=V   {"result": 0, "passwd": P, "config": {...}, "entitlements": [...]}
                                            P is issued once per user id and kept for this run.
  ?action=get_servers&user_id=U&version=V   {"success": true, "servers": [...]}: the records of --servers (a JSON
                                            file holding a list of server records, sent as they are), then one
                                            plain record per --game-server (named "Local Server", "Local Server
                                            2", ...; its version --server-version, default empty).
  ?action=check_time                        {"enable": true, "utcTime": <--utc-time, else now, ms since 1970>
                                            plus --time-offset-ms>}; {"enable": false} with --check-time off
The account's "config" carries the perk configuration of --features (a JSON file; default the repository's
data/Perks/FeatureConfigs.json, or an empty one without it) as "features".
At run time GET /control?time_offset_ms=MS moves the served clock, /control?check_time=on|off switches the check.
Misbehaviour of every action request (--misbehave, or at run time GET /control?misbehave=MODE):
  none (default), status500 (HTTP 500), reset (the connection is reset without a reply), hang (no reply for
  --hang-seconds, default 60), null (the body "null"), nonjson (an HTML page).
Test paths:
  /redirect?to=PATH      302 to PATH on this server;   /redirect2?to=PATH  302 to /redirect?to=PATH
  /slow?ms=N             answers {"slow": true} after N ms
  /status?code=N         answers with that status
  /raw?hex=HEX           answers the given bytes
Every request is appended to --record FILE as one JSON line: {"path": ..., "query": {...}, "issued": P or null}.
"""
import argparse
import base64
import json
import os
import secrets
import socket
import struct
import sys
import time
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

import peer_https


MODES = ('none', 'status500', 'reset', 'hang', 'null', 'nonjson')


class State(peer_https.RecordingState):
    def __init__(self, args):
        super().__init__(args)
        self.passwords = {}
        self.misbehave = args.misbehave
        self.time_offset_ms = args.time_offset_ms
        self.check_time = args.check_time == 'on'
        self.features = {'baseRewardThresholdIncrement': 100, 'commercials': []}
        path = args.features
        if path is None:
            path = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data', 'Perks',
                                'FeatureConfigs.json')
            if not os.path.exists(path):
                path = ''
        if path:
            with open(path, encoding='utf-8') as f:
                self.features = json.load(f)
        self.servers = []
        if args.servers:
            with open(args.servers, encoding='utf-8') as f:
                self.servers = json.load(f)
        for i, address in enumerate(args.game_server):
            host, port = address.rsplit(':', 1)
            name = 'Local Server' if i == 0 else 'Local Server %d' % (i + 1)
            self.servers.append({'version': args.server_version, 'type': 0, 'currPlayers': 0, 'maxPlayers': 40,
                                 'serverId': base64.b64encode(name.encode()).decode(),
                                 'addr': host, 'port': int(port)})


def make_handler(state):
    class Handler(peer_https.JsonHandler):

        def misbehave(self):
            """Answers the way the current mode says; False when the mode is none."""
            mode = state.misbehave
            if mode == 'status500':
                self.reply(500, b'<html><body>Internal Server Error</body></html>', 'text/html')
            elif mode == 'reset':
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
                self.close_connection = True
                try:
                    self.connection.close()
                except OSError:
                    pass
            elif mode == 'hang':
                time.sleep(state.args.hang_seconds)
                self.close_connection = True
            elif mode == 'null':
                self.reply(200, b'null')
            elif mode == 'nonjson':
                self.reply(200, b'<html><body>Service Unavailable</body></html>', 'text/html')
            else:
                return False
            return True

        def do_GET(self):
            url = urlparse(self.path)
            query = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
            issued = None
            path = url.path
            if path == '/control' and ('time_offset_ms' in query or 'check_time' in query):
                try:
                    if 'time_offset_ms' in query:
                        state.time_offset_ms = int(query['time_offset_ms'])
                    if 'check_time' in query:
                        state.check_time = query['check_time'] == 'on'
                except ValueError:
                    self.reply(400, {'error': 'bad offset'})
                    return
                self.reply(200, {'time_offset_ms': state.time_offset_ms, 'check_time': state.check_time})
                return
            if path == '/control':
                mode = query.get('misbehave', 'none')
                if mode not in MODES:
                    self.reply(400, {'error': 'unknown mode'})
                    return
                state.misbehave = mode
                self.reply(200, {'misbehave': mode})
                return
            if 'action' in query and state.misbehave != 'none':
                state.record({'path': path, 'query': query, 'issued': None, 'misbehave': state.misbehave})
                self.misbehave()
                return
            if path == '/redirect':
                self.send_response(302)
                self.send_header('Location', query.get('to', '/'))
                self.send_header('Content-Length', '0')
                self.end_headers()
            elif path == '/redirect2':
                self.send_response(302)
                self.send_header('Location', '/redirect?to=' + query.get('to', '/'))
                self.send_header('Content-Length', '0')
                self.end_headers()
            elif path == '/slow':
                time.sleep(int(query.get('ms', '1000')) / 1000.0)
                try:
                    self.reply(200, {'slow': True})
                except OSError:
                    pass
            elif path == '/status':
                self.reply(int(query.get('code', '500')), {'error': 'status page'})
            elif path == '/raw':
                self.reply(200, bytes.fromhex(query.get('hex', '')), 'text/plain')
            else:
                # Action requests are recorded before the answer, so a client that has its answer finds the line.
                action = query.get('action', '')
                if action == 'get_account':
                    uid = query.get('user_id', '')
                    with state.lock:
                        issued = state.passwords.setdefault(uid, base64.b64encode(secrets.token_bytes(18)).decode())
                state.record({'path': path, 'query': query, 'issued': issued, 'misbehave': 'none'})
                if action == 'get_account':
                    self.reply(200, {'result': state.args.account_result, 'passwd': issued,
                                     'config': {'observer': {}, 'features': state.features},
                                     'entitlements': []})
                elif action == 'get_servers':
                    self.reply(200, {'success': state.args.list_success == 'true', 'servers': state.servers})
                elif action == 'check_time':
                    now = state.args.utc_time if state.args.utc_time is not None else int(time.time() * 1000)
                    if state.check_time:
                        self.reply(200, {'enable': True, 'utcTime': now + state.time_offset_ms})
                    else:
                        self.reply(200, {'enable': False})
                else:
                    self.reply(404, {'error': 'unknown action'})
                return
            state.record({'path': path, 'query': query, 'issued': issued, 'misbehave': 'none'})

    return Handler


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--record', default='')
    ap.add_argument('--game-server', action='append', default=[])
    ap.add_argument('--servers', default='')
    ap.add_argument('--misbehave', default='none', choices=MODES)
    ap.add_argument('--hang-seconds', type=float, default=60.0)
    ap.add_argument('--utc-time', type=int, default=None)
    ap.add_argument('--list-success', default='true', choices=('true', 'false'))
    ap.add_argument('--account-result', type=int, default=0)
    ap.add_argument('--plain-http', action='store_true')
    ap.add_argument('--server-version', default='')
    ap.add_argument('--key', default='')
    ap.add_argument('--cert', default='')
    ap.add_argument('--time-offset-ms', type=int, default=0)
    ap.add_argument('--check-time', default='on', choices=('on', 'off'))
    ap.add_argument('--features', default=None)
    ap.add_argument('--key-dir', help='folder that keeps the key and certificate from one start to the next')
    ap.add_argument('--make-key', action='store_true', help='only make the key of --key-dir (when missing), then exit')
    args = ap.parse_args()
    if args.make_key:
        if not args.key_dir:
            ap.error('--make-key needs --key-dir')
        peer_https.make_key(args.key_dir, args.host, 4096, keep=True)
        return 0
    server = ThreadingHTTPServer((args.host, args.port), make_handler(State(args)))
    server.daemon_threads = True
    peer_https.serve(server, args.host, 4096, args.plain_http, args.key_dir, args.key, args.cert)


if __name__ == '__main__':
    sys.exit(main())
