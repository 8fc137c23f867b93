#!/usr/bin/env python3
"""A black-holed address on 127.0.0.1: a listening port whose queue of pending connections is full and which
never accepts, so the system drops every further connection request unanswered, as a host that swallows
packets does. A connect to it neither succeeds nor fails until the connecting side gives up.

Prints "PORT <n>" on its first output line once the queue is full; runs until killed.
    blackhole_peer.py
"""
import socket
import time


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(('127.0.0.1', 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    # One connection fills a queue of length 0; the tries after it are dropped (and time out here).
    fillers = []
    for _ in range(2):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.settimeout(0.5)
        try:
            s.connect(('127.0.0.1', port))
        except OSError:
            pass
        fillers.append(s)
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
