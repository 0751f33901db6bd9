// Networking for scripts: byte buffers and the pooled stream buffers, the threaded TCP client,
// the WebSocket client and the HTTP helper. Byte arrays are Lua strings.
#include "script/bindings/Bindings.h"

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

namespace Tovela::Bindings {

using namespace Engine;

void RegisterNet() {
    LuaClass<MemoryStream>("Tovela", "MemoryStream", "a growable byte stream");
    LuaClass<BinaryReader>("Tovela", "BinaryReader", "little-endian reads from a memory stream");
    LuaClass<BinaryWriter>("Tovela", "BinaryWriter", "little-endian writes to a memory stream");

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

    LuaClass<StreamBuffer>("Tovela", "StreamBuffer", "a pooled fixed-size buffer with a stream over it")
        .Constructor<int, bool, bool>("bufferSize, canWrite, canRead")
        .Method("CopyFrom", static_cast<void (StreamBuffer::*)(const ByteArray&, int, int, int)>(&StreamBuffer::CopyFrom),
                "src, srcOffset, dstOffset, length")
        // Lua strings are values: the copy comes back as the result.
        .Method("CopyTo", [](const StreamBuffer& b, ByteArray dst, int srcOffset, int dstOffset, int length) {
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
        .Property("memStream", [](StreamBuffer& b) -> MemoryStream& { return b.memStream(); })
        .Property("binaryReader", [](StreamBuffer& b) -> BinaryReader& { return b.binaryReader(); })
        .Property("binaryWriter", [](StreamBuffer& b) -> BinaryWriter& { return b.binaryWriter(); })
        .Property("size", &StreamBuffer::size);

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

    using NetCallback = std::function<void(RvNetworkBase*, int, const std::string&)>;
    LuaClass<RvNetworkBase>("Tovela", "RvNetworkBase", "the TCP client's base: connection and callbacks")
        .Reflective()
        .Method("SetHostPort", &RvNetworkBase::SetHostPort, "ip, port")
        .Method("Connect", &RvNetworkBase::Connect)
        .Method("Close", &RvNetworkBase::Close, "reason")
        .Method("IsConnect", &RvNetworkBase::IsConnect)
        .Method("UpdateNetState", &RvNetworkBase::UpdateNetState)
        .Method("UpdateNetwork", &RvNetworkBase::UpdateNetwork)
        .Property("OnConnect", [](const RvNetworkBase& n) { return n.OnConnect.Get(); },
                  [](RvNetworkBase& n, NetCallback f) { n.OnConnect = std::move(f); })
        .Property("OnClosed", [](const RvNetworkBase& n) { return n.OnClosed.Get(); },
                  [](RvNetworkBase& n, NetCallback f) { n.OnClosed = std::move(f); })
        .Field("ReceivePkgHandle", &RvNetworkBase::ReceivePkgHandle);
    LuaClass<RvTcpNetwork>("Tovela", "RvTcpNetwork", "the threaded TCP client of the game server")
        .Base<RvNetworkBase>()
        .Constructor<int, int>("maxBytesOnceSent, maxReceiveBuffer")
        .Method("Dispose", &RvTcpNetwork::Dispose)
        .Method("StartAllThread", &RvTcpNetwork::StartAllThread)
        .Method("StopAllThread", &RvTcpNetwork::StopAllThread)
        .Method("SendMessage", &RvTcpNetwork::SendMessage, "msgObj");

    LuaClass<TovelaWebSocket>("Tovela", "TovelaWebSocket", "the WebSocket client of the game server")
        .Base<Behaviour>()
        .Reflective()
        .Instance([] { return TovelaWebSocket::Instance(); })
        .Field("ReceivePkgHandle", &TovelaWebSocket::ReceivePkgHandle)
        .Field("OnConnect", &TovelaWebSocket::OnConnect)
        .Field("OnClosed", &TovelaWebSocket::OnClosed)
        .Field("OnError", &TovelaWebSocket::OnError)
        .Field("address", &TovelaWebSocket::address)
        .Method("StartConnect", &TovelaWebSocket::StartConnect, "address")
        .Method("SendMessage", &TovelaWebSocket::SendMessage, "msgObj")
        .Method("CloseConnect", &TovelaWebSocket::CloseConnect)
        .Method("IsConnect", &TovelaWebSocket::IsConnect);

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
