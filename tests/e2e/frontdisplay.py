#!/usr/bin/env python3
"""An X display in front of a real one that refuses clients the way an X
server that resets when its last client leaves refuses them for a moment.

    frontdisplay.py DISPLAY once|reset

Takes the first free display number, as an X server does (its lock file and
its socket), prints it, and hands connections through to the server of
DISPLAY. "once" refuses every client after the first; "reset" refuses
clients once all it took have left. Ends when it takes no more clients and
all it took have left.
"""
import os
import selectors
import socket
import sys

SOCKETS = "/tmp/.X11-unix"


def take_free_number():
    for number in range(300, 1000):
        lock = f"/tmp/.X{number}-lock"
        try:
            fd = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
        except FileExistsError:
            continue
        os.write(fd, f"{os.getpid():10d}\n".encode())
        os.close(fd)
        return number, lock
    sys.exit("frontdisplay: no free display number")


class Display:
    """Hands every byte on as it comes, in one thread that never blocks: a
    client that left is seen as gone before the next one is looked at."""

    def __init__(self, target, mode, path):
        self.target = target
        self.mode = mode
        self.path = path
        self.selector = selectors.DefaultSelector()
        self.peers = {}
        self.waiting = {}
        self.clients = 0
        self.served = 0
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(8)
        self.selector.register(self.listener, selectors.EVENT_READ)

    def stop_listening(self):
        # A client waiting to be taken is turned away with the socket.
        if self.listener:
            self.selector.unregister(self.listener)
            self.listener.close()
            self.listener = None
            os.unlink(self.path)

    def watch(self, end):
        events = selectors.EVENT_READ
        if self.waiting[end]:
            events |= selectors.EVENT_WRITE
        self.selector.modify(end, events)

    def end_pair(self, end):
        peer = self.peers.pop(end, None)
        if peer is None:
            return
        del self.peers[peer]
        for socket_end in (end, peer):
            del self.waiting[socket_end]
            self.selector.unregister(socket_end)
            socket_end.close()
        self.clients -= 1
        if self.clients == 0:
            self.stop_listening()

    def flush(self, end):
        try:
            sent = end.send(self.waiting[end])
            del self.waiting[end][:sent]
        except BlockingIOError:
            pass
        except OSError:
            self.end_pair(end)
            return
        self.watch(end)

    def handle(self, end, events):
        if end not in self.peers:
            return False
        if events & selectors.EVENT_WRITE:
            self.flush(end)
        if end not in self.peers or not events & selectors.EVENT_READ:
            return False
        try:
            data = end.recv(65536)
        except BlockingIOError:
            return False
        except OSError:
            data = b""
        if not data:
            self.end_pair(end)
            return True
        peer = self.peers[end]
        self.waiting[peer] += data
        self.flush(peer)
        return True

    def take(self):
        # A client that left before the next one came has left for good: what
        # is there to read is read before the next client is looked at.
        progress = True
        while progress:
            progress = False
            for key, events in self.selector.select(0):
                if key.fileobj is not self.listener:
                    progress |= self.handle(key.fileobj, events)
        if not self.listener:
            return
        client, _ = self.listener.accept()
        if self.mode == "once" and self.served > 0:
            client.close()
            self.stop_listening()
            return
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(f"{SOCKETS}/X{self.target}")
        for end, peer in ((client, server), (server, client)):
            end.setblocking(False)
            self.peers[end] = peer
            self.waiting[end] = bytearray()
            self.selector.register(end, selectors.EVENT_READ)
        self.clients += 1
        self.served += 1

    def run(self):
        while self.listener or self.clients:
            for key, events in self.selector.select():
                if key.fileobj is self.listener:
                    if self.listener:
                        self.take()
                else:
                    self.handle(key.fileobj, events)


def main():
    target = int(sys.argv[1].lstrip(":").split(".")[0])
    mode = sys.argv[2]
    number, lock = take_free_number()
    path = f"{SOCKETS}/X{number}"
    try:
        os.makedirs(SOCKETS, mode=0o1777, exist_ok=True)
        # A socket left by a server that held this number and died.
        if os.path.exists(path):
            os.unlink(path)
        display = Display(target, mode, path)
        print(number, flush=True)
        display.run()
    finally:
        if os.path.exists(path):
            os.unlink(path)
        os.unlink(lock)


main()
