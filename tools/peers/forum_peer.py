#!/usr/bin/env python3
"""A local forum service for the family board: HTTPS with its own key, the REST paths under "/discourse/" and
the health check.

    forum_peer.py [--host ADDR] [--port N] [--user UID] [--password PWD] [--record FILE] [--posts N]
                  [--malformed I ...] [--flags I:N ...]

Makes a key and a self-signed certificate with openssl in a temporary folder and prints one JSON line on stdout:
{"port": N, "pubkey": "<upper-case hex of the DER RSA public key>"}; the client pins that key.

Every "/discourse/" request must carry "Authorization: Basic base64(UID:PWD)" (401 otherwise). The service holds
one topic at the start: slug "100-TG9jYWwgU2VydmVy" (the family of the lineage peer's first ancestor on the run's
server), id 77, an opening post and --posts posts (default 45) written by lives of that family. A post's
`cooked` text is its message as paragraphs followed by the flat data block with the writer's life (birthTime as
text) and the flags; --malformed I leaves out the paragraphs of the I-th post (from 1), --flags I:N gives the
I-th post N flags.

GET  /admin/healthcheck                     -> {"deadlocks": {"healthy": true, ...}, "default": {...}} (no auth)
GET  /discourse/topic/v1/<id or slug>       -> the topic with its first 20 posts and the stream of all ids; 404
GET  /discourse/topicChunk/v1/<id>?post_ids=A&post_ids=B ... -> the topic with those posts
GET  /discourse/topicByLifeIds/v1/<slug>?life_ids=...        -> the topic with the posts of those lives
POST /discourse/post/v1 {message, topicId (slug), lifeLog}   -> {"post": {...}}; makes the topic when missing
POST /discourse/likePost/v1 {id, title}     -> {"title": "", "id": id, "likes": n}
POST /discourse/deletePost/v1/<id>, /discourse/flagPost/v1/<id> -> {}
Every request is appended to --record FILE as one JSON line {"method", "path", "query", "authorized", "body"}
(whether the authorization was right, never its value).
"""
import argparse
import base64
import json
import time
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlparse

import peer_https

SLUG = '100-TG9jYWwgU2VydmVy'
SERVER = 'TG9jYWwgU2VydmVy'


def b64(text):
    return base64.b64encode(text.encode('utf-8')).decode('ascii')


def life(pid, age, generation, name, display=19):
    return {'playerId': pid, 'serverId': SERVER, 'parentId': 100, 'displayId': display, 'eveId': 100, 'male': False,
            'birthTime': str(int(time.time() * 1000) - 3600 * 1000), 'name': b64(name) + ' ' + b64('Ember'),
            'childIds': [], 'age': age, 'killerId': -1, 'generation': generation, 'lastWords': ''}


class State(peer_https.RecordingState):
    def __init__(self, args):
        super().__init__(args)
        self.next_post = 1000
        self.topics = {}
        self.likes = {}
        topic = self.new_topic(SLUG, 77)
        malformed = set(args.malformed or [])
        flags = dict(tuple(int(v) for v in f.split(':')) for f in (args.flags or []))
        for i in range(1, args.posts + 1):
            log = life(110 + i % 7, [12.5, 60.0, 31.0, 45.0][i % 4], 2 + i % 5, 'Writer%d' % i, [19, 347, 351, 1628][i % 4])
            self.add_post(topic, 'Post number %d &amp; more' % i, log, 'user%d' % (i % 3), i in malformed,
                          flags.get(i, 0))

    def new_topic(self, slug, tid):
        topic = {'id': tid, 'slug': slug, 'posts': []}
        self.topics[slug] = topic
        self.add_post(topic, 'The chronicle of the family', None, 'system', False, 0)
        return topic

    def add_post(self, topic, message, log, user, malformed, flags):
        self.next_post += 1
        block = {'numberOfFlags': flags, 'flagUser1': 'flagger' if flags else '', 'flagUser2': '', 'flagUser3': ''}
        if log:
            block.update(log)
        cooked = ('' if malformed else '<p>%s</p>\n' % message) + json.dumps(block)
        post = {'id': self.next_post, 'username': user, 'createdAt': '2026-12-19T00:00:%02dZ' % (self.next_post % 60),
                'updatedAt': '2026-12-19T00:00:00Z', 'cooked': cooked, 'postNumber': len(topic['posts']) + 1,
                'replyCount': 0, 'quoteCount': 0, 'reads': 1, 'topicId': topic['id'], 'topicSlug': topic['slug'],
                'actionsSummary': [{'id': 2, 'count': 0, 'hidden': False, 'canAct': True, 'acted': False}]}
        topic['posts'].append(post)
        return post

    def find(self, key):
        for t in self.topics.values():
            if t['slug'] == key or str(t['id']) == key:
                return t
        return None

    def reply_topic(self, topic, posts, user):
        shown = []
        for p in posts:
            q = dict(p)
            q['yours'] = p['username'] == user
            shown.append(q)
        return {'postStream': {'posts': shown, 'stream': [p['id'] for p in topic['posts']]}, 'id': topic['id'],
                'title': topic['slug'], 'fancyTitle': topic['slug'], 'postsCount': len(topic['posts']), 'views': 1,
                'replyCount': 0, 'likeCount': 0, 'userId': 1, 'currentPostNumber': 1, 'actionsSummary': []}


def make_handler(state):
    expected = 'Basic ' + b64('%s:%s' % (state.args.user, state.args.password))

    class Handler(peer_https.JsonHandler):

        def handle_any(self, method):
            url = urlparse(self.path)
            q = parse_qs(url.query)
            length = int(self.headers.get('Content-Length') or 0)
            raw = self.rfile.read(length) if length else b''
            authorized = self.headers.get('Authorization') == expected
            try:
                body = json.loads(raw.decode('utf-8')) if raw else None
            except ValueError:
                body = None
            state.record({'method': method, 'path': url.path, 'query': q, 'authorized': authorized, 'body': body})
            if url.path == '/admin/healthcheck' and method == 'GET':
                return self.reply(200, {'deadlocks': {'healthy': True, 'message': ''},
                                        'default': {'healthy': True, 'message': ''}})
            if not url.path.startswith('/discourse/'):
                return self.reply(404, {'error': 'not found'})
            if not authorized:
                return self.reply(401, {'error': 'unauthorized'})
            parts = [unquote(p) for p in url.path.split('/')[2:]]
            with state.lock:
                return self.route(method, parts, q, body)

        def route(self, method, parts, q, body):
            user = state.args.user
            if method == 'GET' and parts[:2] == ['topic', 'v1'] and len(parts) == 3:
                topic = state.find(parts[2])
                if not topic:
                    return self.reply(404, {'error': 'no topic'})
                return self.reply(200, state.reply_topic(topic, topic['posts'][:20], user))
            if method == 'GET' and parts[:2] == ['topicChunk', 'v1'] and len(parts) == 3:
                topic = state.find(parts[2])
                if not topic:
                    return self.reply(404, {'error': 'no topic'})
                ids = [int(i) for i in q.get('post_ids', [])]
                return self.reply(200, state.reply_topic(topic, [p for p in topic['posts'] if p['id'] in ids], user))
            if method == 'GET' and parts[:2] == ['topicByLifeIds', 'v1'] and len(parts) == 3:
                topic = state.find(parts[2])
                if not topic:
                    return self.reply(404, {'error': 'no topic'})
                ids = set(q.get('life_ids', []))
                posts = [p for p in topic['posts'][1:] if str(json.loads(p['cooked'][p['cooked'].rfind('{'):]).get('playerId')) in ids]
                return self.reply(200, state.reply_topic(topic, posts, user))
            if method == 'POST' and parts == ['post', 'v1'] and isinstance(body, dict):
                slug = str(body.get('topicId', ''))
                topic = state.find(slug) or state.new_topic(slug, 100 + len(state.topics))
                log = dict(body.get('lifeLog') or {})
                log['birthTime'] = str(log.get('birthTime', 0))
                post = dict(state.add_post(topic, body.get('message', ''), log, user, False, 0))
                post['yours'] = True
                return self.reply(200, {'post': post})
            if method == 'POST' and parts == ['likePost', 'v1'] and isinstance(body, dict):
                pid = body.get('id')
                for t in state.topics.values():
                    for p in t['posts']:
                        if p['id'] == pid:
                            a = p['actionsSummary'][0]
                            a['count'] += 1
                            a['canAct'] = False
                            return self.reply(200, {'title': '', 'id': pid, 'likes': a['count']})
                return self.reply(404, {'error': 'no post'})
            if method == 'POST' and len(parts) == 3 and parts[:2] in (['deletePost', 'v1'], ['flagPost', 'v1']):
                return self.reply(200, {})
            return self.reply(404, {'error': 'not found'})

        def do_GET(self):
            self.handle_any('GET')

        def do_POST(self):
            self.handle_any('POST')

    return Handler


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--user', default='user')
    ap.add_argument('--password', default='secret')
    ap.add_argument('--record')
    ap.add_argument('--posts', type=int, default=45)
    ap.add_argument('--malformed', type=int, action='append')
    ap.add_argument('--flags', action='append')
    args = ap.parse_args()
    server = ThreadingHTTPServer((args.host, args.port), make_handler(State(args)))
    server.daemon_threads = True
    peer_https.serve(server, args.host)


if __name__ == '__main__':
    main()
