// The process's shared client, which the frame polls; the same for every transport.
#include "engine/platform/FrameHooks.h"
#include "engine/platform/HttpClient.h"

namespace Engine {

namespace {
HttpClient* g_shared = nullptr;
}  // namespace

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    if (!g_shared) FrameHooks::Add(&PollShared);
    g_shared = &client;
    return client;
}

void HttpClient::PollShared() {
    if (g_shared) g_shared->Poll();
}

}  // namespace Engine
