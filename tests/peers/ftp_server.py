"""An FTP server for the tests, on 127.0.0.1 and a port the system picks.

    ftp_server.py ROOT [--stall] [--port N]

Prints "port N" once it listens. Two accounts share ROOT: "writer"
(password "writer-pw") may store files, "reader" (password "reader-pw")
may only list and read. With --stall the server never answers STOR. With
--port it listens on port N (a port above 32767 shows that the client
takes every port) instead of one the system picks.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

import peer_life


class StallingHandler(FTPHandler):
    def ftp_STOR(self, file, mode="w"):
        pass  # no reply, no data connection: the client must give up by itself


def main():
    peer_life.end_with_parent()
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("--stall", action="store_true")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user("writer", "writer-pw", args.root, perm="elradfmw")
    authorizer.add_user("reader", "reader-pw", args.root, perm="elr")
    handler = StallingHandler if args.stall else FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0  # a refused login answers at once
    server = FTPServer(("127.0.0.1", args.port), handler)
    print("port %d" % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
