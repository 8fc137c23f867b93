#!/usr/bin/env python3
"""A local plain-HTTP server for the lobby's downloads, in one of three roles:

    web_peer.py --role config       [--host ADDR] [--port N] [--config FILE] [--record FILE] [--mode MODE]
    web_peer.py --role descriptions [--host ADDR] [--port N] [--descriptions FILE] [--record FILE] [--mode MODE]
    web_peer.py --role nettest      [--host ADDR] [--port N] [--record FILE] [--mode MODE]

Prints "PORT <n>" on its first output line once it listens (default host 127.0.0.1, port chosen by the system).

config:        GET /config.txt -> the JSON of --config (default: the example in docs/protocol.md);
               GET /info/services.html, /info/privacy.html -> small HTML pages.
descriptions:  GET /desc/<name>.json -> entry <name> of the JSON object in --descriptions (a map from name to
               description record; default: "one" and "two", see docs/protocol.md); 404 for other names.
nettest:       GET /test.json -> {"success": true}.
Misbehaviour of every request (--mode, or at run time GET /control?mode=MODE): none, status500, status404,
html (an HTML error page with status 200), nonjson (a body that is not JSON), hang (no answer for 60 s).
Every request is appended to --record FILE as one JSON line {"path": ..., "mode": ...}.
"""
import argparse
import json
import signal
import sys
import time
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

import peer_https

MODES = ('none', 'status500', 'status404', 'html', 'nonjson', 'hang')

DEFAULT_CONFIG = {
    'binaryVersion': '3.1.0', 'dataVersion': 0, 'filterServerBasedOnLanguage': False,
    'tierDescriptions': [{'tier': 1, 'description': {'en': 'Experienced players', 'zh': '\u8001\u73a9\u5bb6'}}],
    'langsToFilterServers': [], 'playCooldownProgression': [30, 120, 300, 600],
}

DEFAULT_DESCRIPTIONS = {
    'one': {'nameOverride': {'en': 'Friendly One'}, 'priority': 5, 'shortDescription': {'en': 'Short line'},
            'longDescription': {'en': 'https://127.0.0.1/long.html'}, 'beginTimeMillis': '0', 'endTimeMillis': '0'},
    'two': {'nameOverride': {'ko': '\ub450\ubc88\uc9f8'}, 'priority': 1, 'shortDescription': {'en': 'Second'},
            'longDescription': {}, 'beginTimeMillis': '0', 'endTimeMillis': '0'},
}


class State(peer_https.RecordingState):
    def __init__(self, args):
        super().__init__(args)
        self.mode = args.mode
        self.config = DEFAULT_CONFIG
        if args.config:
            with open(args.config, encoding='utf-8') as f:
                self.config = json.load(f)
        self.descriptions = DEFAULT_DESCRIPTIONS
        if args.descriptions:
            with open(args.descriptions, encoding='utf-8') as f:
                self.descriptions = json.load(f)


def make_handler(state):
    class Handler(peer_https.JsonHandler):
        def misbehave(self):
            mode = state.mode
            if mode == 'status500':
                self.reply(500, b'<html><body>Internal Server Error</body></html>', 'text/html')
            elif mode == 'status404':
                self.reply(404, b'<html><body>Not Found</body></html>', 'text/html')
            elif mode == 'html':
                self.reply(200, b'<html><body>Please log in to the hotel network</body></html>', 'text/html')
            elif mode == 'nonjson':
                self.reply(200, b'{"binaryVersion": "3.1', 'text/plain')
            elif mode == 'hang':
                time.sleep(60)
            else:
                return False
            return True

        def do_GET(self):
            url = urlparse(self.path)
            query = {k: v[0] for k, v in parse_qs(url.query, keep_blank_values=True).items()}
            if url.path == '/control':
                mode = query.get('mode', 'none')
                if mode not in MODES:
                    self.reply(400, {'error': 'unknown mode'})
                    return
                state.mode = mode
                self.reply(200, {'mode': mode})
                return
            state.record({'path': url.path, 'mode': state.mode})
            if self.misbehave():
                return
            role = state.args.role
            if role == 'config' and url.path == '/config.txt':
                self.reply(200, state.config, 'text/plain')
            elif role == 'config' and url.path in ('/info/services.html', '/info/privacy.html'):
                self.reply(200, b'<html><body>Terms</body></html>', 'text/html')
            elif role == 'descriptions' and url.path.startswith('/desc/') and url.path.endswith('.json'):
                name = url.path[len('/desc/'):-len('.json')]
                if name in state.descriptions:
                    self.reply(200, state.descriptions[name])
                else:
                    self.reply(404, {'error': 'no such description'})
            elif role == 'nettest' and url.path == '/test.json':
                self.reply(200, {'success': True})
            else:
                self.reply(404, {'error': 'not found'})

    return Handler


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--role', required=True, choices=('config', 'descriptions', 'nettest'))
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--config', default='')
    ap.add_argument('--descriptions', default='')
    ap.add_argument('--record', default='')
    ap.add_argument('--mode', default='none', choices=MODES)
    args = ap.parse_args()

    def stop(*_):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, stop)
    server = ThreadingHTTPServer((args.host, args.port), make_handler(State(args)))
    server.daemon_threads = True
    print('PORT %d' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    sys.exit(main())
