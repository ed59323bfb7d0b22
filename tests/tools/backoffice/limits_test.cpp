// What one request may take from the server: clients that send their
// request a byte at a time neither hold it for good nor keep others out, and
// a body over the limit is refused without being kept, with or without a
// length.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "pages.h"
#include "request_limits.h"
#include "support.h"

namespace backoffice::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kLogin[] = "/User_User/Admin_Login.asp";

// A connection to the server, closed with the object.
class Connection {
 public:
  explicit Connection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    // A server that stops reading must not block a send for good.
    timeval limit{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  }
  ~Connection() { ::close(fd_); }
  bool connected() const { return connected_; }
  bool Send(std::string_view bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0; }
  // True when the server closed the connection or answered within `wait`.
  bool ClosedOrAnswered(milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
  }
  // What the server sent until it closed the connection, at most `wait`.
  std::string Receive(milliseconds wait) {
    std::string received;
    char buffer[4096];
    for (int reads = 0; reads < 1000 && ClosedOrAnswered(wait); ++reads) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    return received;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Sends a request's head one byte every `pace`, as a slow client does, until
// the server closes the connection or `bytes` bytes were sent. The number
// of bytes the server took before it closed the connection.
int SendSlowly(Connection& connection, milliseconds pace, int bytes) {
  const std::string head = "GET /User_User/Admin_Login.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  for (int sent = 0; sent < bytes; ++sent) {
    if (connection.ClosedOrAnswered(pace)) return sent;
    if (!connection.Send(std::string(1, sent < static_cast<int>(head.size()) ? head[sent] : 'a'))) return sent;
  }
  return bytes;
}

TEST(RequestLimits, ARequestSentAByteAtATimeIsCutOffAtTheTimeLimit) {
  TestServer server;
  ASSERT_TRUE(server.started());
  Connection slow(server.port());
  ASSERT_TRUE(slow.connected());
  // A byte every half second keeps every single read well within any
  // per-read timeout; 40 bytes take 20 s, four times the limit.
  const RequestLimits limits;
  const auto start = std::chrono::steady_clock::now();
  const int taken = SendSlowly(slow, milliseconds(500), 40);
  const auto held = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_LT(taken, 40) << "the connection stayed open for the whole slow request";
  EXPECT_LE(taken, 2 * limits.arrival.count() / 500 + 2);
  RecordProperty("fault", "simulator: a request sent one byte every 0.5 s, never ending");
  RecordProperty("bound", "the whole request within " + std::to_string(limits.arrival.count() / 1000) + " s");
  RecordProperty("measured", "connection closed after " + std::to_string(held.count()) + " ms and " +
                                 std::to_string(taken) + " bytes");
}

TEST(RequestLimits, SlowClientsDoNotKeepOtherRequestsOut) {
  TestServer server;
  ASSERT_TRUE(server.started());
  // Twelve connections, one header byte every 1.5 s each: more than the
  // workers httplib starts by default on a machine of a few cores.
  constexpr int kSlowClients = 12;
  std::vector<std::thread> clients;
  for (int i = 0; i < kSlowClients; ++i) {
    clients.emplace_back([port = server.port()] {
      Connection connection(port);
      SendSlowly(connection, milliseconds(1500), 8);
    });
  }
  std::this_thread::sleep_for(milliseconds(500));  // every slow client is connected and sending
  Browser browser(server.port());
  const auto start = std::chrono::steady_clock::now();
  const Answer answer = browser.Get(kLogin);  // httplib's client waits 5 s for an answer
  const auto waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
  EXPECT_TRUE(answer.ok) << "the slow clients held every worker";
  EXPECT_EQ(answer.status, 200);
  for (std::thread& client : clients) client.join();
  RecordProperty("fault", "simulator: 12 connections sending one header byte every 1.5 s");
  RecordProperty("bound", "another request is answered at once (" + std::to_string(RequestLimits{}.workers) +
                              " workers, each request cut at its time limit)");
  RecordProperty("measured", answer.ok ? "answered in " + std::to_string(waited.count()) + " ms" : "not answered");
}

// The peak of this process's resident memory, in kB.
long PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  for (int lines = 0; lines < 100 && std::getline(status, line); ++lines) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  }
  return -1;
}

TEST(RequestLimits, ABodyOverTheLimitIsRefusedWithOrWithoutALength) {
  TestServer server;
  ASSERT_TRUE(server.started());
  const RequestLimits limits;
  const std::string chunk(64 << 10, 'a');
  struct Case {
    const char* what;
    std::string head;
    std::size_t body_bytes;  // sent in pieces of `chunk`, framed as the head says
    bool chunked;
    int status;
  };
  const std::string post =
      "POST /User_User/Admin_Login.asp HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n";
  const std::size_t big = 64 << 20;  // far beyond the limit, and a clear mark in the memory peak
  const Case cases[] = {
      {"a body within the limit", post + "Content-Length: " + std::to_string(limits.body_bytes / 2) + "\r\n\r\n",
       limits.body_bytes / 2, false, 200},
      {"a length over the limit", post + "Content-Length: " + std::to_string(big) + "\r\n\r\n", big, false, 413},
      {"chunks over the limit", post + "Transfer-Encoding: chunked\r\n\r\n", big, true, 413},
  };
  for (const Case& c : cases) {
    const long peak_before = PeakMemoryKb();
    Connection connection(server.port());
    ASSERT_TRUE(connection.connected()) << c.what;
    connection.Send(c.head);
    std::size_t sent = 0;
    for (int pieces = 0; sent < c.body_bytes && pieces < 2048; ++pieces) {
      const std::size_t size = std::min(chunk.size(), c.body_bytes - sent);
      char frame[32];
      std::snprintf(frame, sizeof frame, "%zx\r\n", size);
      const std::string piece = c.chunked ? frame + chunk.substr(0, size) + "\r\n" : chunk.substr(0, size);
      // The server has answered: a browser stops sending then.
      if (connection.ClosedOrAnswered(milliseconds(0)) || !connection.Send(piece)) break;
      sent += size;
    }
    if (c.chunked && sent == c.body_bytes) connection.Send("0\r\n\r\n");
    const std::string answer = connection.Receive(seconds(10));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::to_string(c.status))) << c.what << ": " << answer.substr(0, 40);
    const long grown_kb = PeakMemoryKb() - peak_before;
    EXPECT_LT(grown_kb, 16 << 10) << c.what << ": the body was kept";
    if (c.chunked) {
      RecordProperty("fault", "simulator: a 64 MB request body, with a length or in chunks");
      RecordProperty("bound", "413 once " + std::to_string(limits.body_bytes >> 10) + " KB are passed; nothing kept");
      RecordProperty("measured", answer.substr(0, 12) + " after " + std::to_string(sent >> 10) +
                                     " KB sent; memory peak grew " + std::to_string(grown_kb / 1024) + " MB");
    }
  }
  EXPECT_TRUE(Browser(server.port()).Get(kLogin).ok) << "the server serves on";
}

}  // namespace
}  // namespace backoffice::testing
