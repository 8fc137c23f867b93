"""What the local web services beside this file share: a key with a self-signed certificate made by openssl,
handlers that answer JSON and keep quiet, a record of the requests as JSON lines, and serving until SIGTERM with
the port and the key to pin printed first as one JSON line: {"port": N, "pubkey": "<upper-case hex of the DER
RSA public key>"}.

    import peer_https            (the peers run as scripts from this folder, which Python puts on its path)
"""
import json
import os
import shutil
import signal
import ssl
import subprocess
import tempfile
import threading
from http.server import BaseHTTPRequestHandler


def public_key_hex(key):
    """The upper-case hex of the DER RSA public key of the PEM key file, as the client pins it."""
    der = subprocess.run(['openssl', 'rsa', '-in', key, '-RSAPublicKey_out', '-outform', 'DER'], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
    return der.hex().upper()


def make_key(folder, host, bits=2048, keep=False, given_key='', given_cert=''):
    """(key file, certificate file, public key hex): the given pair, else key.pem and cert.pem in folder, made
    there for host unless keep finds them from an earlier start."""
    if given_key and given_cert:
        key, cert = given_key, given_cert
    else:
        key = os.path.join(folder, 'key.pem')
        cert = os.path.join(folder, 'cert.pem')
    if not (given_key and given_cert) and not (keep and os.path.isfile(key) and os.path.isfile(cert)):
        # Made beside the final names and moved there, so that a start that is cut short leaves no half key.
        os.makedirs(folder, exist_ok=True)
        work = tempfile.mkdtemp(prefix='.new-', dir=folder)
        try:
            subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:%d' % bits, '-nodes', '-keyout',
                            os.path.join(work, 'key.pem'), '-out', os.path.join(work, 'cert.pem'),
                            '-days', '3650' if keep else '2', '-subj', '/CN=' + host], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.chmod(os.path.join(work, 'key.pem'), 0o600)
            os.replace(os.path.join(work, 'cert.pem'), cert)
            os.replace(os.path.join(work, 'key.pem'), key)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    return key, cert, public_key_hex(key)


def tls_context(key, cert):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    return ctx


class RecordingState:
    """A service's state: its arguments, a lock, and record(entry), which appends the entry to --record FILE
    (args.record) as one JSON line (nothing without the file)."""

    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()

    def record(self, entry):
        if not self.args.record:
            return
        with self.lock:
            with open(self.args.record, 'a', encoding='utf-8') as f:
                f.write(json.dumps(entry) + '\n')


class JsonHandler(BaseHTTPRequestHandler):
    """A handler that logs nothing and answers with reply(code, body): a body of bytes as it is, anything else
    as JSON."""

    def log_message(self, fmt, *a):
        pass

    def reply(self, code, body, ctype='application/json'):
        data = body if isinstance(body, bytes) else json.dumps(body).encode('utf-8')
        self.send_response(code)
        self.send_header('Content-Type', ctype)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def _stop(*_):
    raise KeyboardInterrupt()


def serve(server, host, bits=2048, plain=False, key_dir='', given_key='', given_cert=''):
    """Serves server (already listening) until SIGTERM: over TLS with a key of bits made for this start in a
    temporary folder (kept in key_dir from one start to the next, or the given key and certificate), or over
    plain HTTP (the printed pubkey then empty). Prints the JSON line first."""
    signal.signal(signal.SIGTERM, _stop)
    folder = tempfile.mkdtemp(prefix='peer-')
    try:
        pubkey = ''
        if not plain:
            key, cert, pubkey = make_key(key_dir or folder, host, bits, bool(key_dir), given_key, given_cert)
            server.socket = tls_context(key, cert).wrap_socket(server.socket, server_side=True)
        print(json.dumps({'port': server.server_address[1], 'pubkey': pubkey}), flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    finally:
        shutil.rmtree(folder, ignore_errors=True)
