"""A WebSocket server for the client tests, on 127.0.0.1 only.

Binary messages are echoed. Text messages are commands:
  echo-text:<t>         answer the text message <t>
  send-hex:<hex>[,<hex>...]  answer one binary message per comma-separated hex string
  close:<code>:<reason> close the connection with this code and reason
  drop                  end the TCP connection without a close handshake
  big:<n>               send one binary message of n bytes
  flood:<count>:<n>     send count binary messages of n bytes each (byte i % 256 in message i)
  stall-close           stop reading (and so never answer a close), then answer the text
                        message "stalled" so the client knows reading has stopped

Prints "PORT <n>" once listening. Exits when its standard input closes (the test went away) or
after --lifetime seconds, whichever comes first.
"""
import argparse
import asyncio
import os
import ssl
import sys

import websockets


async def handler(ws, path=None):
    try:
        async for message in ws:
            if isinstance(message, bytes):
                await ws.send(message)
                continue
            cmd, _, arg = message.partition(":")
            if cmd == "echo-text":
                await ws.send(arg)
            elif cmd == "send-hex":
                for part in arg.split(","):
                    await ws.send(bytes.fromhex(part))
            elif cmd == "close":
                code, _, reason = arg.partition(":")
                await ws.close(int(code), reason)
                return
            elif cmd == "drop":
                ws.transport.abort()
                return
            elif cmd == "big":
                await ws.send(b"\x42" * int(arg))
            elif cmd == "flood":
                count, _, size = arg.partition(":")
                for i in range(int(count)):
                    await ws.send(bytes([i % 256]) * int(size))
            elif cmd == "stall-close":
                ws.transport.pause_reading()
                await ws.send("stalled")
                await asyncio.sleep(60)
    except websockets.ConnectionClosed:
        pass


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()
    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
    loop = asyncio.get_running_loop()
    stdin_closed = loop.create_future()

    def on_stdin():
        if not sys.stdin.buffer.read1(4096):
            loop.remove_reader(sys.stdin.fileno())
            if not stdin_closed.done():
                stdin_closed.set_result(None)

    loop.add_reader(sys.stdin.fileno(), on_stdin)
    async with websockets.serve(handler, "127.0.0.1", 0, ssl=context, max_size=None) as server:
        port = server.sockets[0].getsockname()[1]
        print("PORT", port, flush=True)
        await asyncio.wait([stdin_closed], timeout=args.lifetime)
        # Handlers may be stalled on purpose; nothing is left to finish cleanly.
        os._exit(0)


if __name__ == "__main__":
    asyncio.run(main())
