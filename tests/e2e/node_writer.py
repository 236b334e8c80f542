"""Another node's BBS process: rewrites node records under the same byte-range locks the door
takes (open-file-description locks), or holds one record's lock until it is killed.

  node_writer.py rewrite PATH NODES   alternate every record between two versions, forever
  node_writer.py hold PATH NODE       lock one record and wait
  node_writer.py read PATH NODE       another door: a shared lock of one record, and wait
Prints "ready" once it has the file."""
import fcntl
import os
import struct
import sys
import time

from fixture_bbs import node_record

F_OFD_SETLK, F_OFD_SETLKW = 37, 38
RECORD = 53


def lock(fd, node, kind, wait=True):
    # struct flock: l_type, l_whence, l_start, l_len, l_pid (0 for OFD locks)
    request = struct.pack("hhxxxxqqixxxx", kind, os.SEEK_SET, (node - 1) * RECORD, RECORD, 0)
    fcntl.fcntl(fd, F_OFD_SETLKW if wait else F_OFD_SETLK, request)


def versions(node):
    return (node_record("R", f"{node:2}", "ALPHA USER", "first version"),
            node_record("T", f"{node:2}", "BRAVO PERSON", "second version"))


def rewrite(path, nodes):
    fd = os.open(path, os.O_RDWR)
    print("ready", flush=True)
    turn = 0
    while True:
        turn += 1
        for node in range(1, nodes + 1):
            record = versions(node)[turn % 2]
            lock(fd, node, fcntl.F_WRLCK)
            # Written in two halves with a pause between: a read between them without the
            # lock would show the new front and the old back.
            os.pwrite(fd, record[:27], (node - 1) * RECORD)
            time.sleep(0.0002)
            os.pwrite(fd, record[27:], (node - 1) * RECORD + 27)
            lock(fd, node, fcntl.F_UNLCK)


def hold(path, node, kind=fcntl.F_WRLCK, mode=os.O_RDWR):
    fd = os.open(path, mode)
    lock(fd, node, kind, wait=False)
    print("ready", flush=True)
    while True:
        time.sleep(1)


def read(path, node):
    hold(path, node, fcntl.F_RDLCK, os.O_RDONLY)


if __name__ == "__main__":
    {"rewrite": rewrite, "hold": hold, "read": read}[sys.argv[1]](sys.argv[2], int(sys.argv[3]))
