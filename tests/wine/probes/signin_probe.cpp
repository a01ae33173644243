/*
 * Plays both ends of a sign-in callback over loopback, then tries the digest, random and HTTPS
 * helpers once each. A thread acts as the browser while the main thread waits for the callback
 * with the expected state "st". The port is read before the listener is moved away, and the join
 * puts the reply line ahead of the code line.
 */
#include <winsock2.h>
#include <windows.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include "google_callback.h"
#include "platform/digest.h"
#include "platform/random.h"
#include "platform/https.h"
#include "platform/loopback.h"
static SOCKET dial(std::uint16_t port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}
int main() {
  kovra::platform::Socket listener;
  if (auto err = kovra::platform::listen_loopback(listener, 128)) { std::printf("listen: %s\n", err->c_str()); return 1; }
  std::uint16_t port = 0;
  kovra::platform::local_port(listener, port);
  std::thread browser([port] {
    // Connects first and sends nothing until the reply is in, so the listener must get past a
    // silent connection.
    SOCKET idle = dial(port);
    SOCKET s = dial(port);
    send(s, "GET /google/callback?code=ko", 28, 0);
    // Splits the request inside the code value, so "ko" and "de" must be joined into "kode".
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send(s, "de&state=st HTTP/1.1\r\n\r\n", 26, 0);
    char buf[2048];
    int n = recv(s, buf, sizeof buf, 0);
    std::printf("reply %d bytes\n", n);
    closesocket(s);
    closesocket(idle);
  });
  kovra::CallbackResult r = kovra::await_google_callback(std::move(listener), "st");
  browser.join();
  std::printf("code %s\n", r.code ? r.code->c_str() : r.failure.c_str());
  auto d = kovra::platform::sha256("abc");
  // The digest of "abc" begins ba7816bf.
  std::printf("sha256 %02x%02x%02x%02x\n", d[0], d[1], d[2], d[3]);
  unsigned char bytes[12];
  std::printf("random %d\n", kovra::platform::random_bytes(bytes, sizeof bytes) ? 12 : 0);
  kovra::platform::HttpsRequest req;
  req.url = "https://127.0.0.1:1/token";
  req.total_timeout = std::chrono::milliseconds(2000);
  std::printf("https %d\n", static_cast<int>(kovra::platform::https_request(req).outcome));
  return 0;
}
