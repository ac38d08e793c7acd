#!/usr/bin/python3
"""An SMTP server for the mail tests, on 127.0.0.1 and a free port.

Usage: smtp_recorder.py DIR [--refuse ADDRESS]... [--auth USER:PASSWORD] [--tls CERT KEY] [--delay SECONDS]

Each message taken is written to DIR as N.json (mail_from, rcpt_tos) and N.eml (the
message as received). With --refuse the server answers 550 to RCPT TO of that address;
with --auth it asks for that log-in; with --tls it offers STARTTLS and requires it; with
--delay it takes that long to answer a message's data. The first line on standard output
is "PORT n" once the server listens; it stops when its standard input closes.
"""
import argparse
import asyncio
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Recorder:
    def __init__(self, directory, refused, delay):
        self.directory = directory
        self.refused = {address.lower() for address in refused}
        self.delay = delay
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: no such user here" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        await asyncio.sleep(self.delay)
        self.count += 1
        base = os.path.join(self.directory, str(self.count))
        with open(base + ".eml", "wb") as message:
            message.write(envelope.original_content)
        with open(base + ".json.part", "w") as meta:
            json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos}, meta)
        os.rename(base + ".json.part", base + ".json")
        return "250 2.0.0 Message accepted for delivery"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("directory")
    parser.add_argument("--refuse", action="append", default=[])
    parser.add_argument("--auth")
    parser.add_argument("--tls", nargs=2)
    parser.add_argument("--delay", type=float, default=0)
    args = parser.parse_args()

    options = {}
    if args.auth:
        user, password = args.auth.split(":", 1)

        def authenticate(server, session, envelope, mechanism, auth_data):
            ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user \
                and auth_data.password.decode() == password
            # Not handled here: the server answers 535 itself.
            return AuthResult(success=ok, handled=False)

        options.update(authenticator=authenticate, auth_require_tls=bool(args.tls))
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls[0], args.tls[1])
        options.update(tls_context=context, require_starttls=True)

    port = free_port()
    controller = Controller(Recorder(args.directory, args.refuse, args.delay), hostname="127.0.0.1", port=port,
                            server_hostname="localhost", **options)
    controller.start()
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
