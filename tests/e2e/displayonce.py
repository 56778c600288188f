#!/usr/bin/env python3
"""An X display that answers its first client only, as an X server that resets
when its last client leaves refuses the next one for a moment.

    displayonce.py DISPLAY

Takes the first free display number, as an X server does (its lock file and
its socket), prints it, and hands the first connection through to the server
of DISPLAY. Every later connection is refused: the socket is gone. Ends when
the first client has gone.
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
    sys.exit("displayonce: no free display number")


def relay(client, server):
    selector = selectors.DefaultSelector()
    selector.register(client, selectors.EVENT_READ, server)
    selector.register(server, selectors.EVENT_READ, client)
    while True:
        for key, _ in selector.select():
            data = key.fileobj.recv(65536)
            if not data:
                return
            key.data.sendall(data)


def main():
    target = int(sys.argv[1].lstrip(":").split(".")[0])
    number, lock = take_free_number()
    path = f"{SOCKETS}/X{number}"
    try:
        os.makedirs(SOCKETS, mode=0o1777, exist_ok=True)
        # A socket left by a server that held this number and died.
        if os.path.exists(path):
            os.unlink(path)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        listener.listen(1)
        print(number, flush=True)
        client, _ = listener.accept()
        listener.close()
        os.unlink(path)
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.connect(f"{SOCKETS}/X{target}")
        relay(client, server)
    finally:
        if os.path.exists(path):
            os.unlink(path)
        os.unlink(lock)


main()
