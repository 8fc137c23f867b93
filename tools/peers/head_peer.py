#!/usr/bin/env python3
"""A local head server for tests and local runs: HTTPS on 127.0.0.1 with a 4096-bit RSA key made at start.

    head_peer.py [--port N] [--record FILE] [--game-server HOST:PORT] [--account-result N] [--plain-http]

At start it makes a key and a self-signed certificate with openssl in a temporary folder and prints one JSON
line on stdout: {"port": N, "pubkey": "<upper-case hex of the DER RSA public key>"} - the client pins that key.

Actions (GET, query string; replies are JSON):
  ?action=get_account&user_id=U&version=V   {"result": 0, "passwd": P, "config": {...}, "entitlements": [...]}
                                            P is issued once per user id and kept for this run.
  ?action=get_servers&user_id=U&version=V   {"success": true, "servers": [...]} (the --game-server, if given)
  ?action=check_time                        {"enable": true, "utcTime": <ms since 1970>}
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
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse


def make_key(folder):
    key = os.path.join(folder, 'key.pem')
    cert = os.path.join(folder, 'cert.pem')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:4096', '-nodes', '-keyout', key, '-out', cert,
                    '-days', '2', '-subj', '/CN=127.0.0.1'], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    der = subprocess.run(['openssl', 'rsa', '-in', key, '-RSAPublicKey_out', '-outform', 'DER'], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return key, cert, der.hex().upper()


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.passwords = {}

    def record(self, entry):
        if not self.args.record:
            return
        with self.lock:
            with open(self.args.record, 'a', encoding='utf-8') as f:
                f.write(json.dumps(entry) + '\n')


def make_handler(state):
    class Handler(BaseHTTPRequestHandler):
        def log_message(self, fmt, *a):
            pass

        def reply(self, code, body, ctype='application/json'):
            data = body if isinstance(body, bytes) else json.dumps(body).encode('utf-8')
            self.send_response(code)
            self.send_header('Content-Type', ctype)
            self.send_header('Content-Length', str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            url = urlparse(self.path)
            query = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
            issued = None
            path = url.path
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
                action = query.get('action', '')
                if action == 'get_account':
                    uid = query.get('user_id', '')
                    with state.lock:
                        issued = state.passwords.setdefault(uid, base64.b64encode(secrets.token_bytes(18)).decode())
                    self.reply(200, {'result': state.args.account_result, 'passwd': issued,
                                     'config': {'observer': {}, 'features': {'baseRewardThresholdIncrement': 100,
                                                                             'commercials': []}},
                                     'entitlements': []})
                elif action == 'get_servers':
                    servers = []
                    if state.args.game_server:
                        host, port = state.args.game_server.rsplit(':', 1)
                        servers.append({'version': '', 'type': 0, 'currPlayers': 0, 'maxPlayers': 40,
                                        'serverId': base64.b64encode(b'Local Server').decode(),
                                        'addr': host, 'port': int(port)})
                    self.reply(200, {'success': True, 'servers': servers})
                elif action == 'check_time':
                    self.reply(200, {'enable': True, 'utcTime': int(time.time() * 1000)})
                else:
                    self.reply(404, {'error': 'unknown action'})
            state.record({'path': path, 'query': query, 'issued': issued})

    return Handler


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--record', default='')
    ap.add_argument('--game-server', default='')
    ap.add_argument('--account-result', type=int, default=0)
    ap.add_argument('--plain-http', action='store_true')
    args = ap.parse_args()

    def stop(*_):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, stop)
    folder = tempfile.mkdtemp(prefix='head-peer-')
    try:
        pubkey = ''
        server = ThreadingHTTPServer(('127.0.0.1', args.port), make_handler(State(args)))
        server.daemon_threads = True
        if not args.plain_http:
            key, cert, pubkey = make_key(folder)
            ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            ctx.load_cert_chain(cert, key)
            server.socket = ctx.wrap_socket(server.socket, server_side=True)
        print(json.dumps({'port': server.server_address[1], 'pubkey': pubkey}), flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
