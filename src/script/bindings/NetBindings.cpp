// Networking for scripts: byte buffers and the pooled stream buffers, the threaded TCP client,
// the WebSocket client and the HTTP helper. Byte arrays are Lua strings.
#include "script/bindings/Bindings.h"

#include <algorithm>
#include <stdexcept>

#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/ByteBuffer.h"
#include "net/HttpTool.h"
#include "net/MemoryStream.h"
#include "net/RvNetworkBase.h"
#include "net/RvTcpNetwork.h"
#include "net/StreamBuffer.h"
#include "net/StreamBufferPool.h"
#include "net/TovelaWebSocket.h"
#include "platform/lua/LuaClass.h"
#include "platform/websocket/WebSocket.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// The stream, reader and writer a stream buffer hands out, as scripts hold them: a handle on the
// buffer, looked up afresh on each use. A reference to the part itself would dangle once the
// buffer is collected or disposed (Dispose drops its stream, reader and writer).
template <class Part, Part& (StreamBuffer::*Get)()>
struct StreamPart {
    // Shared ownership keeps the buffer object alive while a script holds just one of its parts,
    // even after the script has dropped the buffer itself. It does not keep the part alive through
    // Dispose, which is why the part is never stored.
    std::shared_ptr<StreamBuffer> owner;
    // Const applies to the handle and not to the buffer, so bindings can take a const handle and
    // still write through it. Get is a template argument, which makes the three aliases distinct
    // types although they hold the same data.
    Part& operator*() const { return ((*owner).*Get)(); }
    // Each read of memStream builds a new handle, so identity has to be judged by the owner: two
    // handles from the same buffer compare equal, and the `__eq` operators rely on this.
    bool operator==(const StreamPart& o) const { return owner == o.owner; }
};
using ScriptMemoryStream = StreamPart<MemoryStream, &StreamBuffer::memStream>;
using ScriptBinaryReader = StreamPart<BinaryReader, &StreamBuffer::binaryReader>;
using ScriptBinaryWriter = StreamPart<BinaryWriter, &StreamBuffer::binaryWriter>;

// Turns the plain reference a property getter receives into an owning handle; P is one of the
// three aliases above.
template <class P>
P PartOf(StreamBuffer& b) {
    // For an object that no shared_ptr owns, weak_from_this yields an empty pointer and lock
    // returns null, where shared_from_this would throw its own bad_weak_ptr. That leaves room for
    // the clearer message below.
    std::shared_ptr<StreamBuffer> owner = b.weak_from_this().lock();
    // The handle's dereference does not test owner, so a null must be stopped here. BaseStream
    // copies the owner of an existing handle and so inherits this guarantee.
    if (!owner) throw std::logic_error("this stream buffer is not shared with scripts");
    // Aggregate initialisation fills owner as the first member. A field added ahead of it would
    // break this line and the BaseStream getters, which build their handles the same way.
    P part{std::move(owner)};
    (void)*part;  // the buffer's own checks (read or write allowed) apply when it is handed out
    return part;
}

// The comparison comes first because the subtraction is unsigned: length 10 and position 4 give 6,
// but position 12 would wrap round to a huge number instead of giving 0.
size_t Remaining(const MemoryStream& m) { return m.Position() < m.Length() ? m.Length() - m.Position() : 0; }

// Positions and counts come from scripts as integers; a negative one is no position at all.
size_t Count(int64_t n, const char* what) {
    // This has to precede the cast, which would turn -1 into the largest size_t. The text in
    // `what` names the offending argument in the script's error.
    if (n < 0) throw std::out_of_range(std::string(what) + " must not be negative");
    // Zero is accepted; upper limits are left to the callers, which clamp with Remaining where
    // they need one.
    return static_cast<size_t>(n);
}

// Registers the three handle types. Nearly every lambda dereferences its handle anew, so the
// checks in the buffer's getters apply on each call and not just when the part was handed out.
void RegisterStreamParts() {
    // Sizes are size_t in C++ and are cast to int64_t for Lua; the Position setter goes the other
    // way through Count, so a negative position raises an error. CanRead answers without touching
    // the buffer.
    LuaClass<ScriptMemoryStream>("Tovela", "MemoryStream", "the byte stream over a stream buffer")
        .Value()
        .Property("Length", [](const ScriptMemoryStream& m) { return static_cast<int64_t>((*m).Length()); })
        .Property("Position", [](const ScriptMemoryStream& m) { return static_cast<int64_t>((*m).Position()); },
                  [](ScriptMemoryStream& m, int64_t p) { (*m).SetPosition(Count(p, "Position")); })
        .Property("CanRead", [](const ScriptMemoryStream&) { return true; })
        .Property("CanWrite", [](const ScriptMemoryStream& m) { return (*m).CanWrite(); })
        .Method("ToArray", [](const ScriptMemoryStream& m) { return (*m).ToArray(); })
        // Up to `count` bytes from the position; fewer (or none) at the end.
        .Method("Read", [](const ScriptMemoryStream& m, int64_t count) {
            // Looked up once, so that the size calculation and the read use the same stream. The
            // reference must not outlive this call.
            MemoryStream& s = *m;
            // Clamping happens before the allocation: a script asking for 1000 bytes with 6 left
            // allocates 6, and an enormous count cannot exhaust memory. A negative count throws in
            // Count before anything is allocated.
            ByteArray out(std::min(Count(count, "count"), Remaining(s)));
            // Read reports how many bytes it delivered, and the result is cut to that number so no
            // zero filler reaches the script. At the end of the stream the script gets an empty
            // string.
            out.resize(s.Read(out.data(), out.size()));
            return out;
        }, "count")
        // The next byte, or -1 at the end.
        .Method("ReadByte", [](const ScriptMemoryStream& m) {
            // Passed to Read as a one-byte destination; its initial value is not returned when
            // nothing was read.
            uint8_t b = 0;
            // Widening to int keeps the end marker apart from data: byte 0xFF comes back as 255,
            // never as -1.
            return (*m).Read(&b, 1) == 1 ? static_cast<int>(b) : -1;
        })
        .Method("Write", [](const ScriptMemoryStream& m, const ByteArray& bytes) { (*m).Write(bytes.data(), bytes.size()); },
                "bytes")
        .Method("WriteByte", [](const ScriptMemoryStream& m, uint8_t v) { (*m).Write(&v, 1); }, "value")
        .Operator("__eq", [](const ScriptMemoryStream& a, const ScriptMemoryStream& b) { return a == b; });
    // Lua has one number type, so the widths are spelt in the names, as the reader's are.
    LuaClass<ScriptBinaryReader>("Tovela", "BinaryReader", "little-endian reads from a stream buffer's stream")
        .Value()
        .Property("BaseStream", [](const ScriptBinaryReader& r) { return ScriptMemoryStream{r.owner}; })
        .Method("ReadByte", [](const ScriptBinaryReader& r) { return (*r).ReadByte(); })
        .Method("ReadInt16", [](const ScriptBinaryReader& r) { return (*r).ReadInt16(); })
        .Method("ReadUInt16", [](const ScriptBinaryReader& r) { return (*r).ReadUInt16(); })
        .Method("ReadInt32", [](const ScriptBinaryReader& r) { return (*r).ReadInt32(); })
        .Method("ReadInt64", [](const ScriptBinaryReader& r) { return (*r).ReadInt64(); })
        .Method("ReadSingle", [](const ScriptBinaryReader& r) { return (*r).ReadSingle(); })
        .Method("ReadDouble", [](const ScriptBinaryReader& r) { return (*r).ReadDouble(); })
        .Method("ReadBytes", [](const ScriptBinaryReader& r, int64_t count) {
            // One lookup serves both the remaining-byte count and the read, as in the stream's
            // Read.
            BinaryReader& reader = *r;
            // A request beyond the end is shortened: 16 with 5 bytes left asks the reader for 5.
            // The fixed-width reads above have no such clamp and leave the end of the stream to
            // the reader.
            return reader.ReadBytes(std::min(Count(count, "count"), Remaining(reader.BaseStream())));
        }, "count")
        .Operator("__eq", [](const ScriptBinaryReader& a, const ScriptBinaryReader& b) { return a == b; });
    // The parameter type of each lambda selects the overload of Write and with it the number of
    // bytes written: int16_t in WriteInt16 gives two. Declaring that parameter as int would
    // silently pick the four-byte overload and shift everything after it in the stream.
    LuaClass<ScriptBinaryWriter>("Tovela", "BinaryWriter", "little-endian writes to a stream buffer's stream")
        .Value()
        .Property("BaseStream", [](const ScriptBinaryWriter& w) { return ScriptMemoryStream{w.owner}; })
        .Method("Write", [](const ScriptBinaryWriter& w, const ByteArray& bytes) { (*w).Write(bytes.data(), bytes.size()); },
                "bytes")
        .Method("WriteByte", [](const ScriptBinaryWriter& w, uint8_t v) { (*w).Write(v); }, "value")
        .Method("WriteInt16", [](const ScriptBinaryWriter& w, int16_t v) { (*w).Write(v); }, "value")
        .Method("WriteUInt16", [](const ScriptBinaryWriter& w, uint16_t v) { (*w).Write(v); }, "value")
        .Method("WriteInt32", [](const ScriptBinaryWriter& w, int32_t v) { (*w).Write(v); }, "value")
        .Method("WriteInt64", [](const ScriptBinaryWriter& w, int64_t v) { (*w).Write(v); }, "value")
        .Method("WriteSingle", [](const ScriptBinaryWriter& w, float v) { (*w).Write(v); }, "value")
        .Method("WriteDouble", [](const ScriptBinaryWriter& w, double v) { (*w).Write(v); }, "value")
        .Method("Flush", [](const ScriptBinaryWriter& w) { (*w).Flush(); })
        .Operator("__eq", [](const ScriptBinaryWriter& a, const ScriptBinaryWriter& b) { return a == b; });
}

// Packet handlers and event callbacks of the network clients raise their Lua errors to the
// client, which logs "Got the an exception :" + message and goes on with the next packet.
template <class... A>
std::function<void(A...)> NetCallback(const LuaFunction& f) {
    // A cannot be deduced from a LuaFunction, so callers spell out the callback's argument types,
    // and these have to fit the member being assigned.
    return LuaRaisingCallback<void, A...>(f);
}

}  // namespace

// Registers the stream handles first, then the buffers and their pool, then the clients and the
// HTTP helper. Incoming packets reach scripts as an int and a byte string through
// ReceivePkgHandle, and such a string can be given to the ByteBuffer constructor for decoding.
void RegisterNet() {
    RegisterStreamParts();

    // The empty constructor starts a frame to be written, the one with data wraps bytes to be
    // read. No method takes an offset, so fields must be read in the order and widths in which
    // they were written. The cast on WriteBytes picks one of its C++ overloads.
    LuaClass<ByteBuffer>("Tovela", "ByteBuffer", "builds and reads game-server frames")
        .Constructor<>()
        .Constructor<ByteArray>("data")
        .Method("Close", &ByteBuffer::Close)
        .Method("WriteByte", &ByteBuffer::WriteByte, "v")
        .Method("WriteInt", &ByteBuffer::WriteInt, "v")
        .Method("WriteShort", &ByteBuffer::WriteShort, "v")
        .Method("WriteLong", &ByteBuffer::WriteLong, "v")
        .Method("WriteFloat", &ByteBuffer::WriteFloat, "v")
        .Method("WriteDouble", &ByteBuffer::WriteDouble, "v")
        .Method("WriteString", &ByteBuffer::WriteString, "v")
        .Method("WriteBytes", static_cast<void (ByteBuffer::*)(const ByteArray&)>(&ByteBuffer::WriteBytes), "v")
        .Method("ReadByte", &ByteBuffer::ReadByte)
        .Method("ReadInt", &ByteBuffer::ReadInt)
        .Method("ReadShort", &ByteBuffer::ReadShort)
        .Method("ReadLong", &ByteBuffer::ReadLong)
        .Method("ReadFloat", &ByteBuffer::ReadFloat)
        .Method("ReadDouble", &ByteBuffer::ReadDouble)
        .Method("ReadString", &ByteBuffer::ReadString)
        .Method("ReadBytes", &ByteBuffer::ReadBytes)
        .Method("ToBytes", &ByteBuffer::ToBytes)
        .Method("Flush", &ByteBuffer::Flush);

    // In the constructor the write flag comes before the read flag. ToArray is bound twice under
    // one name, and the arguments decide whether the whole or a range is returned. The three part
    // properties go through PartOf, so they work only on a buffer owned by a shared_ptr.
    LuaClass<StreamBuffer>("Tovela", "StreamBuffer", "a pooled fixed-size buffer with a stream over it")
        .Constructor<int, bool, bool>("bufferSize, canWrite, canRead")
        .Method("CopyFrom", static_cast<void (StreamBuffer::*)(const ByteArray&, int, int, int)>(&StreamBuffer::CopyFrom),
                "src, srcOffset, dstOffset, length")
        // Lua strings are values: the copy comes back as the result.
        .Method("CopyTo", [](const StreamBuffer& b, ByteArray dst, int srcOffset, int dstOffset, int length) {
            // dst is this call's own copy, so the caller's string stays unchanged and a script
            // must keep the result, as in `dst = b:CopyTo(dst, 0, 0, 4)`.
            b.CopyTo(dst, srcOffset, dstOffset, length);
            return dst;
        }, "dst, srcOffset, dstOffset, length")
        .Method("Position", &StreamBuffer::Position)
        .Method("ToArray", static_cast<ByteArray (StreamBuffer::*)() const>(&StreamBuffer::ToArray))
        .Method("ToArray", static_cast<ByteArray (StreamBuffer::*)(int, int) const>(&StreamBuffer::ToArray), "start, length")
        .Method("GetBuffer", [](StreamBuffer& b) { return b.GetBuffer(); })
        .Method("ClearBuffer", &StreamBuffer::ClearBuffer)
        .Method("ResetStream", &StreamBuffer::ResetStream)
        .Method("SetPosition", &StreamBuffer::SetPosition, "offset")
        .Method("Dispose", &StreamBuffer::Dispose)
        .Property("canWrite", &StreamBuffer::CanWrite)
        .Property("canRead", &StreamBuffer::CanRead)
        .Property("memStream", [](StreamBuffer& b) { return PartOf<ScriptMemoryStream>(b); })
        .Property("binaryReader", [](StreamBuffer& b) { return PartOf<ScriptBinaryReader>(b); })
        .Property("binaryWriter", [](StreamBuffer& b) { return PartOf<ScriptBinaryWriter>(b); })
        .Property("size", &StreamBuffer::size);

    // The three GetBuffer overloads are told apart by their arguments: a size, a stream buffer, or
    // a stream buffer with a range. A script should let go of a buffer's stream, reader and writer
    // before RecycleStream, because those handles go on referring to the same buffer object.
    // RecycleBuffer moves its own copy into the pool, leaving the script's string untouched.
    LuaClass<StreamBufferPool>("Tovela", "StreamBufferPool", "pools of stream buffers and byte arrays")
        .Static()
        .StaticMethod("GetStream", &StreamBufferPool::GetStream, "expectedSize, canWrite, canRead")
        .StaticMethod("RecycleStream", &StreamBufferPool::RecycleStream, "stream")
        .StaticMethod("GetBuffer", static_cast<ByteArray (*)(int)>(&StreamBufferPool::GetBuffer), "expectedSize")
        .StaticMethod("GetBuffer", static_cast<ByteArray (*)(const StreamBuffer&)>(&StreamBufferPool::GetBuffer), "streamBuffer")
        .StaticMethod("GetBuffer", static_cast<ByteArray (*)(const StreamBuffer&, int, int)>(&StreamBufferPool::GetBuffer),
                      "streamBuffer, start, length")
        .StaticMethod("DeepCopy", &StreamBufferPool::DeepCopy, "bytes")
        .StaticMethod("RecycleBuffer", [](ByteArray buffer) { StreamBufferPool::RecycleBuffer(std::move(buffer)); }, "buffer");

    // Has no constructor here; scripts create the derived RvTcpNetwork and use these members
    // through it. The callbacks are properties and not fields so that each assigned Lua function
    // passes through NetCallback first.
    LuaClass<RvNetworkBase>("Tovela", "RvNetworkBase", "the TCP client's base: connection and callbacks")
        .Reflective()
        .Method("SetHostPort", &RvNetworkBase::SetHostPort, "ip, port")
        .Method("Connect", &RvNetworkBase::Connect)
        .Method("Close", &RvNetworkBase::Close, "reason")
        .Method("IsConnect", &RvNetworkBase::IsConnect)
        .Method("UpdateNetState", &RvNetworkBase::UpdateNetState)
        .Method("UpdateNetwork", &RvNetworkBase::UpdateNetwork)
        .Property("OnConnect", [](const RvNetworkBase& n) { return n.OnConnect.Get(); },
                  [](RvNetworkBase& n, LuaFunction f) {
                      // The handler is called with the client itself, an int and a string. What
                      // gets stored is the wrapped function, and the getter returns that stored
                      // callable.
                      n.OnConnect = NetCallback<RvNetworkBase*, int, const std::string&>(f);
                  })
        .Property("OnClosed", [](const RvNetworkBase& n) { return n.OnClosed.Get(); },
                  [](RvNetworkBase& n, LuaFunction f) {
                      // Same argument list as OnConnect, so one Lua function can serve both
                      // events.
                      n.OnClosed = NetCallback<RvNetworkBase*, int, const std::string&>(f);
                  })
        .Property("ReceivePkgHandle", [](const RvNetworkBase& n) { return n.ReceivePkgHandle; },
                  [](RvNetworkBase& n, LuaFunction f) { n.ReceivePkgHandle = NetCallback<int, const ByteArray&>(f); });
    // Adds construction, threads and sending; connecting, closing, the per-update calls and the
    // callbacks come from the base registered above.
    LuaClass<RvTcpNetwork>("Tovela", "RvTcpNetwork", "the threaded TCP client of the game server")
        .Base<RvNetworkBase>()
        .Constructor<int, int>("maxBytesOnceSent, maxReceiveBuffer")
        .Method("Dispose", &RvTcpNetwork::Dispose)
        .Method("StartAllThread", &RvTcpNetwork::StartAllThread)
        .Method("StopAllThread", &RvTcpNetwork::StopAllThread)
        .Method("SendMessage", &RvTcpNetwork::SendMessage, "msgObj");

    // These are the values that the State property of WebSocket below yields, so scripts can
    // compare against names.
    LuaEnum<WebSocketState>("Engine", "WebSocketState")
        .Value("Connecting", WebSocketState::Connecting)
        .Value("Open", WebSocketState::Open)
        .Value("Closing", WebSocketState::Closing)
        .Value("Closed", WebSocketState::Closed);
    // A read-only view: there is no constructor and no property has a setter. Scripts get one from
    // the socket property of TovelaWebSocket and open or close the connection through that class.
    LuaClass<WebSocket>("Engine", "WebSocket", "one WebSocket connection of the platform client")
        .Property("State", &WebSocket::GetState)
        .Property("Url", &WebSocket::Url)
        .Property("QueuedBytes", [](const WebSocket& w) { return static_cast<int64_t>(w.QueuedBytes()); });
    // Only ReceivePkgHandle is wrapped in NetCallback. OnConnect, OnClosed and OnError are bound
    // as plain fields, so their Lua functions are converted by the field binding instead.
    LuaClass<TovelaWebSocket>("Tovela", "TovelaWebSocket", "the WebSocket client of the game server")
        .Base<Behaviour>()
        .Reflective()
        .Instance([] { return TovelaWebSocket::Instance(); })
        .Property("ReceivePkgHandle", [](const TovelaWebSocket& w) { return w.ReceivePkgHandle; },
                  [](TovelaWebSocket& w, LuaFunction f) { w.ReceivePkgHandle = NetCallback<int, const ByteArray&>(f); })
        .Field("OnConnect", &TovelaWebSocket::OnConnect)
        .Field("OnClosed", &TovelaWebSocket::OnClosed)
        .Field("OnError", &TovelaWebSocket::OnError)
        .Field("address", &TovelaWebSocket::address)
        .Method("StartConnect", &TovelaWebSocket::StartConnect, "address")
        .Method("SendMessage", &TovelaWebSocket::SendMessage, "msgObj")
        .Method("CloseConnect", &TovelaWebSocket::CloseConnect)
        .Method("IsConnect", &TovelaWebSocket::IsConnect)
        .Method("Dispose", &TovelaWebSocket::Dispose)
        .Property("socket", [](const TovelaWebSocket& w) { return w.socket; });

    // HttpPost takes either a ready string body or a string-to-string map, and the casts name each
    // overload for the binding. HttpGet receives its callbacks as arguments, while neither form of
    // HttpPost does. The fields belong to the object Instance returns, so a script that changes
    // timeOut, for example, changes it for other users of that object too.
    LuaClass<HttpTool>("Tovela", "HttpTool", "HTTP GET and POST with callbacks")
        .Base<Behaviour>()
        .Instance([] { return HttpTool::Instance(); })
        .Method("HttpGet", &HttpTool::HttpGet, "url, httpGetContent, httpError")
        .Method("HttpPost", static_cast<void (HttpTool::*)(const std::string&, const std::string&)>(&HttpTool::HttpPost),
                "url, jsonData")
        .Method("HttpPost",
                static_cast<void (HttpTool::*)(const std::string&, const std::map<std::string, std::string>&)>(&HttpTool::HttpPost),
                "url, dic")
        .StaticMethod("UrlEncode", &HttpTool::UrlEncode, "text")
        .Field("netHttpGetContent", &HttpTool::netHttpGetContent)
        .Field("netHttpPostContent", &HttpTool::netHttpPostContent)
        .Field("httpError", &HttpTool::httpError)
        .Field("openGm", &HttpTool::openGm)
        .Field("timeOut", &HttpTool::timeOut);
}

}  // namespace Tovela::Bindings
