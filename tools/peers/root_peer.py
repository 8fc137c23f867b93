#!/usr/bin/env python3
"""A local private-server root service for tests and local runs: HTTPS on two ports with one RSA key.

    root_peer.py [--host ADDR] [--port N] [--key PEM --cert PEM] [--record FILE] [--script FILE]
                 [--game-server HOST:PORT] [--servers FILE] [--prepare-seconds S] [--server-version V]
                 [--password P] [--players N]

At start it makes a 2048-bit key and a self-signed certificate with openssl (or takes --key and --cert),
listens on --port (default: any) and on a second port that only redirects are sent to, and prints one JSON line
on stdout: {"port": N, "port2": M, "pubkey": "<upper-case hex of the DER RSA public key>"}; the client pins that
key ("PinnedPubKey" or "PinnedMainKey") and takes "https://HOST:N" as its root address ("PrivateServerRoot").

The seven GET paths, each with its query (values percent-encoded) and JSON reply:
  /GetUserProfile/?userId&userPass                  {"found": true, "uuid": U, "profile": {"servers": [...]}}
  /GetSystemSummary/?userId&userPass                {"players": N}
  /GetPrivateServerStatus/?serverId&loginCode&loginHash&userId&userPass
                                                    {"online": 0 off | 1 preparing | 2 running, "status": {...}}
  /ActivatePrivateServer/?privateType&index&expireTime&signature&reset&serverName&userId&userPass&version
                          &cleanMap[&settingsJson]  {"online": ..., "status": {...}, "loginHash": H}
  /GuestActivateServer/?serverId&oriUUID&loginCode&loginHash&userId&userPass&version
                                                    {"online": ... (5 wrong code, 6 no such server), "status": ...}
  /GetOrRegisterLoginInfo/?serverId&privateType&loginCode&userId&userPass&oriUUID
                                                    {"code": 0 | 1 no such server | 2 wrong code, "players", "loginHash"}
  /ShutdownPrivateServer/?privateType&index&userId&userPass&expireTime&signature   {"success": true}

Each user (userId) owns the servers of --servers (a JSON list of {privateType, index, expireTime (seconds;
negative: that many seconds from now), signature}; by default a solo server (index 0) and a named server shared
with friends (index 1), both running for 30 days). A start gives a server its id, a login code (a new one when
reset=1 or when it has none) and the name sent; it is prepared for --prepare-seconds (default 2), then runs as
the game server --game-server (its status: addr, port, version --server-version, name, loginCode, settingsJson).
A request without userId or userPass, or with another password than --password, gets HTTP 403.

Scripted answers (--script FILE: a JSON list; or at run time GET /control?push=<JSON rule>): a rule
{"path": "ActivatePrivateServer", ...} answers the next call of that path instead of the default; "times": N
answers N calls. A rule holds one of:
  "online": N (with "placeholder": true an empty status, else the server's full status; "loginCode": C puts
  another code into the status), "code": N and "players": N, "found": false, "success": false,
  "players": N (summary), "http": 500, "body": "text" (sent as it is), "delay": S (seconds before the default
  answer), "redirect": true (302 to the second port, the same path and query; "redirect": "http" names it with
  plain http, which a client must refuse).
Every request is appended to --record FILE as one JSON line:
  {"port": which (1 or 2), "path": "/ActivatePrivateServer/", "raw": "<query as sent>", "query": {decoded}}.
The peer serves one request after another on each port, as many as come, until it is ended.
"""
import argparse
import base64
import hashlib
import json
import secrets
import shutil
import signal
import sys
import tempfile
import threading
import time
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

import peer_https

PATHS = ('GetUserProfile', 'GetSystemSummary', 'GetPrivateServerStatus', 'ActivatePrivateServer',
         'GuestActivateServer', 'GetOrRegisterLoginInfo', 'ShutdownPrivateServer')


class State(peer_https.RecordingState):
    def __init__(self, args):
        super().__init__(args)
        self.rules = []
        if args.script:
            with open(args.script, encoding='utf-8') as f:
                self.rules = json.load(f)
        self.templates = [{'privateType': 'independent_1', 'index': 0, 'expireTime': -30 * 86400, 'signature': 'sig-0'},
                          {'privateType': 'independent_2', 'index': 1, 'expireTime': -30 * 86400, 'signature': 'sig-1'}]
        if args.servers:
            with open(args.servers, encoding='utf-8') as f:
                self.templates = json.load(f)
        self.users = {}      # userId -> list of server dicts
        self.port2 = 0
        host, _, port = (args.game_server or '127.0.0.1:0').rpartition(':')
        self.game_host, self.game_port = host or '127.0.0.1', int(port or 0)

    def servers_of(self, uid):
        if uid not in self.users:
            now = int(time.time())
            servers = []
            for t in self.templates:
                expire = int(t.get('expireTime', 0))
                servers.append({'privateType': t.get('privateType', 'independent_2'), 'index': int(t.get('index', 0)),
                                'expireTime': now - expire if expire < 0 else expire,
                                'signature': t.get('signature', ''), 'loginCode': '', 'serverId': '', 'name': '',
                                'state': 'off', 'readyAt': 0.0, 'settings': '', 'owner': uid})
            self.users[uid] = servers
        return self.users[uid]

    def find(self, server_id):
        for servers in self.users.values():
            for s in servers:
                if s['serverId'] and s['serverId'] == server_id:
                    return s
        return None

    def next_rule(self, path):
        with self.lock:
            for r in self.rules:
                if r.get('path') == path:
                    r['times'] = int(r.get('times', 1)) - 1
                    if r['times'] <= 0:
                        self.rules.remove(r)
                    return dict(r)
        return None


def login_hash(server, uid):
    return hashlib.sha256(('%s|%s|%s' % (server['serverId'], uid, server['loginCode'])).encode()).hexdigest()[:24]


def advance(server):
    if server['state'] == 'preparing' and time.time() >= server['readyAt']:
        server['state'] = 'running'


def status_of(state, server, code=None):
    return {'version': state.args.server_version, 'type': 0, 'currPlayers': 1, 'maxPlayers': 40,
            'shutdown': False, 'serverId': server['serverId'], 'addr': state.game_host,
            'port': state.game_port, 'loginCode': server['loginCode'] if code is None else code,
            'name': server['name'], 'settingsJson': server['settings']}


def online_of(server):
    return {'off': 0, 'preparing': 1, 'running': 2}[server['state']]


def make_handler(state, which):
    class Handler(peer_https.JsonHandler):
        def reply(self, code, body, ctype='application/json'):
            data = body if isinstance(body, bytes) else json.dumps(body).encode('utf-8')
            try:
                self.send_response(code)
                self.send_header('Content-Type', ctype)
                self.send_header('Content-Length', str(len(data)))
                self.end_headers()
                self.wfile.write(data)
            except OSError:
                pass

        def do_GET(self):
            url = urlparse(self.path)
            query = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
            path = url.path.strip('/')
            if path == 'control':
                if 'push' in query:
                    with state.lock:
                        state.rules.append(json.loads(query['push']))
                self.reply(200, {'rules': len(state.rules)})
                return
            state.record({'port': which, 'path': url.path, 'raw': url.query, 'query': query})
            if path not in PATHS:
                self.reply(404, {'error': 'unknown path'})
                return
            uid, pwd = query.get('userId', ''), query.get('userPass', '')
            if not uid or not pwd or (state.args.password and pwd != state.args.password):
                self.reply(403, {'error': 'bad account'})
                return
            rule = state.next_rule(path) or {}
            if rule.get('redirect') and which == 1:
                scheme = 'http' if rule['redirect'] == 'http' else 'https'
                self.send_response(302)
                self.send_header('Location', '%s://%s:%d%s' % (scheme, state.args.host, state.port2, self.path))
                self.send_header('Content-Length', '0')
                self.end_headers()
                return
            if 'delay' in rule:
                time.sleep(float(rule['delay']))
            if 'http' in rule:
                self.reply(int(rule['http']), b'<html><body>Error</body></html>', 'text/html')
                return
            if 'body' in rule:
                self.reply(200, rule['body'].encode('utf-8'), 'text/plain')
                return
            with state.lock:
                body = getattr(self, 'on_' + path)(query, uid, rule)
            self.reply(200, body)

        def scripted_online(self, rule, server, body, q=None):
            if 'online' not in rule:
                return body
            body['online'] = int(rule['online'])
            if rule.get('placeholder'):
                body['status'] = {'addr': '', 'port': 0}
            else:
                if server is None:  # a server this service does not run: described from the query
                    q = q or {}
                    server = {'serverId': q.get('serverId', ''), 'loginCode': q.get('loginCode', ''), 'name': '',
                              'settings': ''}
                body['status'] = status_of(state, server, rule.get('loginCode'))
            return body

        def on_GetUserProfile(self, q, uid, rule):
            if rule.get('found') is False:
                return {'found': False, 'uuid': uid}
            servers = [{'privateType': s['privateType'], 'index': s['index'], 'expireTime': s['expireTime'],
                        'signature': s['signature'], 'loginCode': s['loginCode']} for s in state.servers_of(uid)]
            return {'found': True, 'uuid': uid, 'profile': {'servers': servers}}

        def on_GetSystemSummary(self, q, uid, rule):
            if 'players' in rule:
                return {'players': int(rule['players'])}
            running = sum(1 for ss in state.users.values() for s in ss if s['state'] == 'running')
            return {'players': state.args.players if state.args.players >= 0 else running}

        def on_GetPrivateServerStatus(self, q, uid, rule):
            s = state.find(q.get('serverId', ''))
            if s:
                advance(s)
            body = {'online': online_of(s) if s else 0}
            if s and s['state'] == 'running':
                body['status'] = status_of(state, s)
            return self.scripted_online(rule, s, body, q)

        def start(self, s, reset, name, settings):
            if not s['serverId']:
                s['serverId'] = 'ps-%s-%d' % (secrets.token_hex(4), s['index'])
            if reset or not s['loginCode']:
                s['loginCode'] = secrets.token_hex(6)
            if name and not s['name']:
                s['name'] = name
            if settings:
                s['settings'] = settings
            if s['state'] == 'off':
                s['state'] = 'preparing'
                s['readyAt'] = time.time() + state.args.prepare_seconds
            advance(s)

        def on_ActivatePrivateServer(self, q, uid, rule):
            s = next((x for x in state.servers_of(uid) if str(x['index']) == q.get('index') and
                      x['signature'] == q.get('signature')), None)
            if s is None:
                return self.scripted_online(rule, None, {'online': 4})
            if s['expireTime'] < time.time():
                return self.scripted_online(rule, s, {'online': 3})
            self.start(s, q.get('reset') == '1', q.get('serverName', ''), q.get('settingsJson', ''))
            body = {'online': online_of(s), 'loginHash': login_hash(s, uid)}
            if s['state'] == 'running':
                body['status'] = status_of(state, s)
            body = self.scripted_online(rule, s, body)
            if body.get('online') != 2:
                body.pop('loginHash', None)
            return body

        def on_GuestActivateServer(self, q, uid, rule):
            s = state.find(q.get('serverId', ''))
            if s is None or s['owner'] != q.get('oriUUID'):
                return self.scripted_online(rule, None, {'online': 6}, q)
            if s['loginCode'] != q.get('loginCode'):
                return self.scripted_online(rule, s, {'online': 5})
            self.start(s, False, '', '')
            body = {'online': online_of(s)}
            if s['state'] == 'running':
                body['status'] = status_of(state, s)
            return self.scripted_online(rule, s, body)

        def on_GetOrRegisterLoginInfo(self, q, uid, rule):
            s = state.find(q.get('serverId', ''))
            if 'code' in rule:
                return {'code': int(rule['code']), 'players': int(rule.get('players', 0)),
                        'loginHash': login_hash(s, uid) if s else ''}
            if s is None:
                return {'code': 1, 'players': 0, 'loginHash': ''}
            if s['loginCode'] != q.get('loginCode'):
                return {'code': 2, 'players': 0, 'loginHash': ''}
            return {'code': 0, 'players': 1, 'loginHash': login_hash(s, uid)}

        def on_ShutdownPrivateServer(self, q, uid, rule):
            if 'success' in rule:
                return {'success': bool(rule['success'])}
            s = next((x for x in state.servers_of(uid) if str(x['index']) == q.get('index') and
                      x['signature'] == q.get('signature')), None)
            if s is None or not s['serverId']:
                return {'success': False}
            s['state'] = 'off'
            return {'success': True}

    return Handler


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--key', default='')
    ap.add_argument('--cert', default='')
    ap.add_argument('--record', default='')
    ap.add_argument('--script', default='')
    ap.add_argument('--servers', default='')
    ap.add_argument('--game-server', default='')
    ap.add_argument('--prepare-seconds', type=float, default=2.0)
    ap.add_argument('--server-version', default='')
    ap.add_argument('--password', default='')
    ap.add_argument('--players', type=int, default=-1)
    args = ap.parse_args()

    def stop(*_):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, stop)
    folder = tempfile.mkdtemp(prefix='root-peer-')
    try:
        key, cert, pubkey = peer_https.make_key(folder, '127.0.0.1', 2048, False, args.key, args.cert)
        ctx = peer_https.tls_context(key, cert)
        state = State(args)
        servers = []
        for which, port in ((1, args.port), (2, 0)):
            server = ThreadingHTTPServer((args.host, port), make_handler(state, which))
            server.daemon_threads = True
            server.socket = ctx.wrap_socket(server.socket, server_side=True)
            servers.append(server)
        state.port2 = servers[1].server_address[1]
        threading.Thread(target=servers[1].serve_forever, daemon=True).start()
        print(json.dumps({'port': servers[0].server_address[1], 'port2': state.port2,
                          'pubkey': pubkey}), flush=True)
        try:
            servers[0].serve_forever()
        except KeyboardInterrupt:
            pass
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
