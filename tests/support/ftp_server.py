"""The FTP server of the upload tests: pyftpdlib on 127.0.0.1 with switches for the odd servers the
client must cope with. Run by Debian's /usr/bin/python3 (python3-pyftpdlib)."""
import argparse
import os
import socket

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="alice")
parser.add_argument("--password", default="secret")
parser.add_argument("--log", required=True, help="every command line received, PASS masked")
parser.add_argument("--throttle", type=int, default=0, help="bytes per second a store is read at")
parser.add_argument("--receive-buffer", type=int, default=0,
                    help="the data connections' receive buffer, so that a slow store cannot hide megabytes in it")
parser.add_argument("--masquerade", default="", help="the address PASV names")
parser.add_argument("--refuse-stor", default="", help="STOR of this name gets 550")
parser.add_argument("--refuse-rename-onto-file", action="store_true", help="RNTO onto a file gets 550")
parser.add_argument("--ipv6", action="store_true", help="listen on ::1 instead of 127.0.0.1")
parser.add_argument("--banner", default="", help="a greeting; over 75 characters it takes two lines")
args = parser.parse_args()


class Handler(FTPHandler):
    auth_failed_timeout = 0

    def pre_process_command(self, line, cmd, arg):
        with open(args.log, "a") as log:
            log.write(("PASS ****" if cmd == "PASS" else line) + "\n")
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_STOR(self, file, mode="w"):
        if args.refuse_stor and os.path.basename(file) == args.refuse_stor + ".tmp":
            self.respond("550 Not enough room for %s." % args.refuse_stor)
            return None
        return FTPHandler.ftp_STOR(self, file, mode)

    def ftp_RNTO(self, path):
        if args.refuse_rename_onto_file and os.path.isfile(path):
            self.respond("550 Will not rename onto an existing file.")
            return None
        return FTPHandler.ftp_RNTO(self, path)


class SmallBufferPassiveDTP(PassiveDTP):
    def create_socket(self, family, type):
        PassiveDTP.create_socket(self, family, type)
        # Before it listens: the accepted data connection inherits it.
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, args.receive_buffer)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmw")
Handler.authorizer = authorizer
if args.throttle:
    # The first `throttle` bytes pass at once; after that pyftpdlib pauses about two seconds per `throttle`.
    ThrottledDTPHandler.read_limit = args.throttle
    ThrottledDTPHandler.write_limit = args.throttle
    Handler.dtp_handler = ThrottledDTPHandler
if args.receive_buffer:
    Handler.passive_dtp = SmallBufferPassiveDTP
if args.masquerade:
    Handler.masquerade_address = args.masquerade
if args.banner:
    Handler.banner = args.banner
server = FTPServer(("::1" if args.ipv6 else "127.0.0.1", args.port), Handler)
open(args.log, "a").close()  # the log appears once the server listens
server.serve_forever()
