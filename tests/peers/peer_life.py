"""How long a test server lives: as long as the test that started it.

The test programs start their servers with SIGTERM, SIGINT and SIGHUP
blocked (tests/support/ProgramRunner.h), and a blocked signal stays blocked
across exec: a server would ignore SIGTERM for good. And a test that dies
(a crash, a sanitizer's report) never stops its server, which would live on
and keep the test's output open. So a server first calls end_with_parent():
the signals are unblocked, and the system sends SIGTERM to the server when
the process that started it ends (CADDOW_PEER_PARENT names that process; a
server whose parent is already gone ends at once).
"""
import ctypes
import os
import signal
import sys

PR_SET_PDEATHSIG = 1


def end_with_parent():
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, {signal.SIGTERM, signal.SIGINT, signal.SIGHUP})
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0) != 0:
        sys.exit("prctl: " + os.strerror(ctypes.get_errno()))
    # The parent may have ended before the request was made.
    parent = os.environ.get("CADDOW_PEER_PARENT")
    if os.getppid() != (int(parent) if parent else os.getppid()):
        sys.exit(0)
