#!/usr/bin/env python3
"""A local lineage server: plain HTTP, path "/", the client's four life actions and the key action.

    lineage_peer.py [--host ADDR] [--port N] [--server-id ID] [--family FILE] [--record FILE] [--rules FILE]

Prints "PORT <n>" on its first output line once it listens (default host 127.0.0.1, port chosen by the system).
Every host name the client uses for a lineage reaches it (the client resolves them to this address).

GET /?action=get_single_lifelog&player_id=P&server=S            -> {"success": true, "logs": [P]}
GET /?action=get_lifelog_with_direct_children&player_id=P&server=S -> P and its children
GET /?action=get_deepest_children&player_id=P&server=S          -> every descendant of P
GET /?action=find_topmost_ancestor&trace=1&player_id=P&server=S -> "trace": P, its parent, ... the first ancestor
GET /?action=get_keys&email=K                                   -> {"success": true, "keys": []}
A life the family does not hold, or a server other than --server-id, is refused: {"success": false}.

The family (--family FILE: a JSON list of life records as docs/protocol.md describes them, or by default the
built-in family of six generations below, in which the run's first life, player 1, is a child of the family's
first ancestor) lives on --server-id (default "TG9jYWwgU2VydmVy", the run's game
server). Birth times of the built-in family count back from the peer's start: the lives still running are born
minutes ago. Names are the wire form (base64 of the given name, a blank, base64 of the family name), last words
base64 of UTF-8.

Misbehaviour by rule (--rules FILE: a JSON list; or at run time GET /control?mode=MODE[&player=P][&action=A]
[&seconds=S], GET /control?clear=1 forgets the rules): a rule applies to the requests of its player and action
(any when not given); the last rule added that applies wins. Modes: none, refused ({"success": false}), empty
({"success": true, "logs": []}), emptyobject ({}), emptybody (an empty body), nonjson, status500, slow (the normal reply after S
seconds, default 3), hang (no answer for 60 s).
Every request is appended to --record FILE as one JSON line {"host": ..., "path": ..., "query": {...}, "mode": ...}.
"""
import argparse
import base64
import json
import signal
import sys
import time
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

import peer_https

MODES = ('none', 'refused', 'empty', 'emptyobject', 'emptybody', 'nonjson', 'status500', 'slow', 'hang')


def b64(text):
    return base64.b64encode(text.encode('utf-8')).decode('ascii')


def wire_name(given, family):
    return b64(given) + ' ' + b64(family)


# (id, parent, generation, male, display, given name, ended age or None while alive, minutes since birth,
#  killer, last words)
BUILT_IN = [
    (100, -1, 1, False, 19, 'Ada', 60.0, 900, -1, 'Keep the fire going'),
    (1, 100, 2, False, 1628, 'Joy', None, 50, -1, ''),
    (111, 100, 2, True, 347, 'Cyd', 33.5, 860, 131, 'Why?'),
    (112, 100, 2, False, 351, '<color=red>Red</color> Dot', 41.0, 850, -30, 'You dunce <b>bold</b>'),
    (120, 1, 3, False, 19, 'Dee', 60.0, 700, -1, '我们的家在河边那棵大树下面'),
    (121, 1, 3, True, 354, 'Eli', 59.9, 690, -1, ''),
    (122, 112, 3, False, 1628, 'Fay', 52.0, 680, -1, 'Plant the berries'),
    (130, 120, 4, False, 351, 'Gus', 48.0, 560, -1, ''),
    (131, 120, 4, True, 1629, 'Hal', 58.0, 550, -1, 'Sorry, uncle'),
    (132, 122, 4, False, 19, 'Ivy', 60.0, 540, -1, ''),
    (140, 130, 5, True, 347, 'Kit', 52.0, 400, -1, ''),
    (141, 132, 5, False, 1628, 'Liv', 38.0, 390, -1, 'Bye'),
    (142, 130, 5, False, 351, 'Mae', None, 40, -1, ''),
    (150, 141, 6, True, 354, 'Max', None, 20, -1, ''),
    (151, 141, 6, False, 351, 'Nia', None, 8, -1, ''),
    (152, 140, 6, False, 19, 'Ona', None, 30, -1, ''),
]


def built_in_family(server_id, now_ms):
    lives = {}
    for (pid, parent, gen, male, display, given, age, minutes, killer, words) in BUILT_IN:
        lives[pid] = {
            'playerId': pid, 'serverId': server_id, 'parentId': parent, 'displayId': display, 'eveId': 100,
            'male': male, 'birthTime': now_ms - minutes * 60 * 1000, 'name': wire_name(given, 'Ember'),
            'childIds': [], 'age': -1.0 if age is None else age, 'killerId': killer, 'generation': gen,
            'lastWords': b64(words) if words else '',
        }
    for life in lives.values():
        if life['parentId'] in lives:
            lives[life['parentId']]['childIds'].append(life['playerId'])
    return lives


class State(peer_https.RecordingState):
    def __init__(self, args):
        super().__init__(args)
        self.rules = []
        if args.rules:
            with open(args.rules, encoding='utf-8') as f:
                self.rules = json.load(f)
        if args.family:
            with open(args.family, encoding='utf-8') as f:
                self.lives = {life['playerId']: life for life in json.load(f)}
        else:
            self.lives = built_in_family(args.server_id, int(time.time() * 1000))

    def rule_for(self, player, action):
        with self.lock:
            for rule in reversed(self.rules):
                if 'player' in rule and str(rule['player']) != str(player):
                    continue
                if 'action' in rule and rule['action'] != action:
                    continue
                return rule
        return {'mode': 'none'}

    def life(self, pid, server):
        life = self.lives.get(pid)
        if life is None or life['serverId'] != server:
            return None
        return life

    def descendants(self, pid, server):
        out, todo = [], list(self.lives[pid]['childIds'])
        while todo:
            child = self.life(todo.pop(0), server)
            if child is None:
                continue
            out.append(child)
            todo.extend(child['childIds'])
        return out

    def answer(self, action, pid, server):
        life = self.life(pid, server)
        if action == 'get_keys':
            return {'success': True, 'keys': []}
        if life is None:
            return {'success': False}
        if action == 'get_single_lifelog':
            return {'success': True, 'logs': [life]}
        if action == 'get_lifelog_with_direct_children':
            kids = [self.life(c, server) for c in life['childIds']]
            return {'success': True, 'logs': [life] + [k for k in kids if k]}
        if action == 'get_deepest_children':
            return {'success': True, 'logs': self.descendants(pid, server)}
        if action == 'find_topmost_ancestor':
            trace, cur = [], life
            while cur is not None:
                trace.append(cur['playerId'])
                cur = self.life(cur['parentId'], server)
            return {'success': True, 'logs': [], 'trace': trace}
        return None


def make_handler(state):
    class Handler(peer_https.JsonHandler):
        def control(self, q):
            if 'clear' in q:
                with state.lock:
                    state.rules = []
                return self.reply(200, b'{"rules": 0}')
            mode = q.get('mode', ['none'])[0]
            if mode not in MODES:
                return self.reply(400, json.dumps({'error': 'unknown mode'}).encode())
            rule = {'mode': mode}
            for key in ('player', 'action'):
                if key in q:
                    rule[key] = q[key][0]
            if 'seconds' in q:
                rule['seconds'] = float(q['seconds'][0])
            with state.lock:
                state.rules.append(rule)
                count = len(state.rules)
            self.reply(200, json.dumps({'rules': count}).encode())

        def do_GET(self):
            url = urlparse(self.path)
            q = parse_qs(url.query, keep_blank_values=True)
            if url.path == '/control':
                return self.control(q)
            action = q.get('action', [''])[0]
            player = q.get('player_id', [''])[0]
            server = q.get('server', [''])[0]
            rule = state.rule_for(player, action)
            mode = rule.get('mode', 'none')
            state.record({'host': self.headers.get('Host', ''), 'path': url.path, 'query': q, 'mode': mode})
            if url.path != '/':
                return self.reply(404, b'{}')
            if mode == 'hang':
                time.sleep(60)
                return
            if mode == 'slow':
                time.sleep(float(rule.get('seconds', 3)))
            if mode == 'refused':
                return self.reply(200, b'{"success": false}')
            if mode == 'empty':
                return self.reply(200, b'{"success": true, "logs": []}')
            if mode == 'emptyobject':
                return self.reply(200, b'{}')
            if mode == 'emptybody':
                return self.reply(200, b'')
            if mode == 'nonjson':
                return self.reply(200, b'<html>lineage</html>')
            if mode == 'status500':
                return self.reply(500, b'{"error": "internal"}')
            try:
                pid = int(player) if player else 0
            except ValueError:
                return self.reply(200, b'{"success": false}')
            body = state.answer(action, pid, server)
            if body is None:
                return self.reply(200, b'{"success": false, "error": "unknown action"}')
            self.reply(200, json.dumps(body).encode('utf-8'))

    return Handler


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--server-id', default='TG9jYWwgU2VydmVy')
    ap.add_argument('--family')
    ap.add_argument('--record')
    ap.add_argument('--rules')
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *a: sys.exit(0))
    server = ThreadingHTTPServer((args.host, args.port), make_handler(State(args)))
    server.daemon_threads = True
    print('PORT %d' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
