"""A mail server for the tests, on 127.0.0.1 and a port the system picks.

    smtp_server.py OUTDIR [--login USER:PASSWORD] [--tls CERT KEY]

Prints "port N" once it listens. Speaks the old dialogue the client uses
(HELO, then AUTH LOGIN with "Username:" and "Password:" prompts). With
--login the login is offered and only USER:PASSWORD passes (unencrypted
logins are allowed); with --tls the server speaks TLS from the first byte.

Each mail it takes becomes OUTDIR/mail-N.eml (the bytes as received) and
OUTDIR/mail-N.txt, what Python's email module reads from them, one
"key=value" per line (texts that may span lines in Base64):
    login, mail_from, rcpt_tos (comma-joined), subject, defects,
    part=<content type>;<charset>;<content in Base64>   (one per leaf part)
"""
import argparse
import asyncio
import base64
import email
import email.policy
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

import peer_life


class DialogueServer(SMTP):
    AuthLoginUsernameChallenge = "Username:"
    AuthLoginPasswordChallenge = "Password:"

    async def smtp_HELO(self, hostname):
        await super().smtp_HELO(hostname)
        # The client logs in after HELO: let the session take AUTH.
        self.session.extended_smtp = True


class Store:
    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.outdir, "mail-%d" % self.count)
        with open(base + ".eml.part", "wb") as f:
            f.write(envelope.original_content)
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        lines = [
            "login=" + (session.auth_data.decode() if isinstance(session.auth_data, bytes) else ""),
            "mail_from=" + envelope.mail_from,
            "rcpt_tos=" + ",".join(envelope.rcpt_tos),
            "subject=" + str(message["Subject"] or ""),
            "defects=" + ",".join(type(d).__name__ for d in message.defects),
        ]
        for part in message.walk():
            if part.is_multipart():
                continue
            content = part.get_content()
            if isinstance(content, str):
                content = content.replace("\r\n", "\n").encode("utf-8")
            lines.append("part=%s;%s;%s" % (part.get_content_type(), part.get_content_charset() or "",
                                            base64.b64encode(content).decode()))
        with open(base + ".txt.part", "w") as f:
            f.write("\n".join(lines) + "\n")
        os.rename(base + ".eml.part", base + ".eml")
        os.rename(base + ".txt.part", base + ".txt")
        return "250 OK"


def main():
    peer_life.end_with_parent()
    parser = argparse.ArgumentParser()
    parser.add_argument("outdir")
    parser.add_argument("--login")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()

    authenticator = None
    if args.login:
        user, password = args.login.split(":", 1)

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = auth_data.login == user.encode() and auth_data.password == password.encode()
            return AuthResult(success=ok, handled=False, auth_data=auth_data.login if ok else None)

    context = None
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])

    store = Store(args.outdir)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    factory = lambda: DialogueServer(store, hostname="peer.test", authenticator=authenticator,
                                     auth_require_tls=False, loop=loop)
    server = loop.run_until_complete(loop.create_server(factory, host="127.0.0.1", port=0, ssl=context))
    print("port %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
