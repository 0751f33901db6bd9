// What the local test servers share: the argument list of the program they start, the end of
// that program, and the loopback URLs they serve.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace Tovela::Test {

// The argv of posix_spawn: pointers into `args`, ending in nullptr (valid while `args` lives).
std::vector<char*> SpawnArgv(std::vector<std::string>& args);

// For a child already asked to stop: waits up to five seconds for it to end, then kills it.
// Either way it is reaped and `pid` becomes -1. Nothing happens for a pid that is not positive.
void EndChild(pid_t& pid);

// "http://127.0.0.1:PORT" ("https" with TLS).
std::string LoopbackBaseUrl(bool tls, int port);
// LoopbackBaseUrl + path; a path without a leading "/" gets one.
std::string LoopbackUrl(bool tls, int port, std::string_view path);

}  // namespace Tovela::Test
