#!/usr/bin/python3
"""A mail relay on loopback for the tests: aiosmtpd, asking for STARTTLS (or TLS from the start)
and AUTH with one user, keeping each message it is given as a file in a folder.

usage: smtp_relay.py MODE CERT KEY USER PASSWORD FOLDER, MODE being starttls, tls or plain.
Prints the port it listens on, then serves until it is terminated."""
import asyncio
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    mode, cert, key, user, password, folder = sys.argv[1:7]
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)

    class Keep:
        count = 0

        async def handle_DATA(self, server, session, envelope):
            Keep.count += 1
            path = os.path.join(folder, "%03d.eml" % Keep.count)
            with open(path + ".part", "wb") as f:
                f.write(envelope.original_content)
            with open(path + ".rcpt", "w") as f:
                f.write("\n".join(envelope.rcpt_tos))
            os.rename(path + ".part", path)
            return "250 queued"

    def authenticate(server, session, envelope, mechanism, data):
        ok = (isinstance(data, LoginPassword) and data.login == user.encode()
              and data.password == password.encode())
        return AuthResult(success=ok, handled=False)

    def session():
        secure = {"starttls": dict(tls_context=context, require_starttls=True),
                  "tls": {}, "plain": {}}[mode]
        return SMTP(Keep(), authenticator=authenticate, auth_required=mode != "plain",
                    auth_require_tls=mode == "starttls", **secure)

    async def serve():
        server = await asyncio.get_running_loop().create_server(
            session, "127.0.0.1", 0, ssl=context if mode == "tls" else None)
        print(server.sockets[0].getsockname()[1], flush=True)
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
