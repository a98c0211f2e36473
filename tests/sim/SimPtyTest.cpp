// The simulator behind a real pseudo-terminal, with a small PC-side client.
#include "sim/SimPtyServer.h"
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace tvx {
namespace {

using simtest::Sample;

// Generous guards so that a broken server fails the test instead of hanging it;
// nothing is asserted about how long things take.
constexpr int kGuardMs = 10000;

// Gives the test the PC's end of the line over a real terminal device. Bytes read from the
// descriptor pile up in m_rx and are cut into frames at kFrameEnd. A display frame marks the
// moment the PC may send one request.
class TClient {
public:
    bool Open(const std::string& path) {
        // O_NOCTTY keeps the device from becoming the test process's controlling terminal.
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (m_fd < 0) return false;
        termios tio{};
        tcgetattr(m_fd, &tio);
        // Raw mode turns off echo, line buffering and character translation, so the frame bytes
        // pass through unchanged in both directions.
        cfmakeraw(&tio);
        cfsetispeed(&tio, B19200);
        cfsetospeed(&tio, B19200);
        tcsetattr(m_fd, TCSANOW, &tio);
        // Discards whatever was already queued in either direction before the client took the
        // line.
        tcflush(m_fd, TCIOFLUSH);
        return true;
    }
    ~TClient() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // The next frame, decoded; type 0 when the guard ran out.
    std::uint8_t Next(TBytes& payload, std::size_t* rawBytes = nullptr) {
        // The deadline is fixed once per call, so the guard bounds the whole wait for one frame,
        // not each poll.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
        for (;;) {
            // Any bytes after the first end byte stay in m_rx for the next call, so a following
            // frame that arrived in the same read is not lost.
            const auto end = std::find(m_rx.begin(), m_rx.end(), kFrameEnd);
            if (end != m_rx.end()) {
                TBytes frame(m_rx.begin(), end + 1);
                m_rx.erase(m_rx.begin(), end + 1);
                // The raw size counts the encoded frame including its end byte; the paced test
                // adds these up to measure line bytes.
                if (rawBytes) *rawBytes = frame.size();
                return DecodeFrame(std::span<const std::uint8_t>(frame), payload);
            }
            // The guard is checked only when no complete frame is buffered, so frames already
            // buffered are still handed out after the deadline.
            if (std::chrono::steady_clock::now() > deadline) return 0;
            pollfd pfd{m_fd, POLLIN, 0};
            // The short 50 ms poll keeps the deadline check running; a timeout or a failed poll
            // simply loops again.
            if (::poll(&pfd, 1, 50) > 0) {
                std::uint8_t buffer[256];
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) m_rx.insert(m_rx.end(), buffer, buffer + n);
            }
        }
    }
    // Skips frames of other types. It returns 0 either when the guard runs out or after maxFrames
    // frames without a match, so type 0 serves as the failure value.
    std::uint8_t NextOf(std::uint8_t type, TBytes& payload, int maxFrames = 200) {
        for (int i = 0; i < maxFrames; ++i) {
            const std::uint8_t t = Next(payload);
            if (t == 0) return 0;
            if (t == type) return t;
        }
        return 0;
    }
    void Send(std::uint8_t code, std::uint16_t address, std::vector<std::uint16_t> values) {
        // The request payload is built with both key bytes at 0.
        const TBytes frame = EncodeFrame(BuildRequestPayload(0, 0, code, address, values));
        // A short write records a fatal failure and returns from Send only.
        ASSERT_EQ(::write(m_fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    }
    // At the PC's turn (right after a display frame) sends a request and waits for its answer.
    std::uint8_t Request(std::uint8_t code, std::uint16_t address, std::vector<std::uint16_t> values,
                         std::uint8_t answer, TBytes& payload) {
        // Each attempt first waits for a display frame, the PC's turn, and gives up with 0 if none
        // comes within the guard.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (NextOf(msg::Display, payload) == 0) return 0;
            Send(code, address, values);
            // After sending, up to five frames are read. A display frame means the turn passed
            // without the answer, so the request is repeated at the next turn.
            for (int i = 0; i < 5; ++i) {
                const std::uint8_t t = Next(payload);
                if (t == answer) return t;
                if (t == msg::Display || t == 0) break; // the answer went missing; ask again
            }
        }
        return 0;
    }

private:
    int m_fd = -1;
    TBytes m_rx;
};

// The server thread runs Serve with the simulator until stop is set. The simulator writes its
// bytes into server.Sink(), and the client reads them from the slave side.
class SimPty : public ::testing::Test {
protected:
    void Start(bool paced) {
        std::string error;
        ASSERT_TRUE(server.Open(error)) << error;
        TSimOptions o;
        o.paced = paced;
        // Wall-clock scheduling on a shared machine: a roomier window for the client's turn.
        o.replyWindowMicros = 200000;
        sim = TConverterSim::Create(Sample(), o, server.Sink(), error);
        ASSERT_TRUE(sim) << error;
        // The thread uses this fixture's server, sim and stop. TearDown joins it before any member
        // is destroyed, so the simulator outlives the serve loop.
        thread = std::thread([this] { server.Serve(*sim, stop); });
        ASSERT_TRUE(client.Open(server.SlavePath()));
    }
    void TearDown() override {
        // Serve receives this flag, and join waits for Serve to return. The flag is set first so
        // the join has something to end it.
        stop = true;
        if (thread.joinable()) thread.join();
    }

    TSimPtyServer server;
    std::unique_ptr<TConverterSim> sim;
    std::atomic<bool> stop{false};
    std::thread thread;
    TClient client;
};

TEST_F(SimPty, IdentifyReadTablesRamMemoryAndLog) {
    Start(false);
    TBytes p;
    ASSERT_EQ(client.Request(req::Identify, 0, {0}, msg::Configuration, p), msg::Configuration);
    // The words at payload positions 26, 28 and 30 of the configuration answer give the RAM, table
    // and identity start addresses used by the reads below.
    const std::uint16_t tableStart = PayloadWord(p, 28);
    const std::uint16_t identityStart = PayloadWord(p, 30);
    const std::uint16_t ramStart = PayloadWord(p, 26);
    EXPECT_EQ(tableStart, sim->Image().tableAreaStart);

    ASSERT_EQ(client.Request(req::ReadConfig, static_cast<std::uint16_t>(0x7F80 - 16), {16}, msg::ConfigWords, p),
              msg::ConfigWords);
    EXPECT_EQ(PayloadWord(p, 0), 8471);
    EXPECT_EQ(PayloadWord(p, 4), 750);
    EXPECT_LT(identityStart, 0x7F80 - 16);

    ASSERT_EQ(client.Request(req::ReadConfig, tableStart, {32}, msg::ConfigWords, p), msg::ConfigWords);
    ASSERT_EQ(PayloadWordCount(p), 32u);
    EXPECT_EQ(PayloadWord(p, 0), 0x1000); // the first menu line: main menu 1

    ASSERT_EQ(client.Request(req::ReadData, static_cast<std::uint16_t>(ramStart + 20), {3}, msg::DataWords, p),
              msg::DataWords);
    EXPECT_EQ(PayloadWord(p, 0), 500);
    EXPECT_EQ(PayloadWord(p, 2), 350);

    ASSERT_EQ(client.Request(req::ReadExtended, 1024 + 20, {1}, msg::ExtendedWords, p), msg::ExtendedWords);
    EXPECT_EQ(PayloadWord(p, 0), 600); // memory 1

    // The word at extended address 5504 holds a count in its low byte and an index in its high
    // byte. The log entry it points to starts at 6144 + 4 × index. For example, status 0x0328
    // gives low byte 40 and index 3, so the read starts at address 6156.
    ASSERT_EQ(client.Request(req::ReadExtended, 5504, {1}, msg::ExtendedWords, p), msg::ExtendedWords);
    const std::uint16_t status = PayloadWord(p, 0);
    EXPECT_EQ(status & 0xFF, 40);
    ASSERT_EQ(client.Request(req::ReadExtended, static_cast<std::uint16_t>(6144 + 4 * (status >> 8)), {4},
                             msg::ExtendedWords, p),
              msg::ExtendedWords);
    EXPECT_TRUE(Sample().events.count(PayloadWord(p, 0)));
}

TEST_F(SimPty, WritesAreEchoedWithTheirResult) {
    Start(false);
    struct Case {
        std::uint16_t param;
        std::uint16_t value;
        TWriteResult result;
        TRefusalReason reason;
    } cases[] = {{23, 55, TWriteResult::Accepted, TRefusalReason::None},
                 {46, 1, TWriteResult::Refused, TRefusalReason::UserPassword},
                 {20, 9999, TWriteResult::OutOfLimits, TRefusalReason::None}};
    for (const auto& c : cases) {
        // Parameter numbers are turned into the addresses the write request uses.
        const std::uint16_t address = sim->CodeOfParam(c.param);
        TBytes p;
        ASSERT_EQ(client.NextOf(msg::Display, p), msg::Display);
        client.Send(req::WriteParam1, address, {c.value});
        bool echoed = false;
        for (int i = 0; i < 20 && !echoed; ++i) {
            // Only display frames are examined, up to 20 of them. The echo is a display line frame
            // (status below 0x20) carrying the written address, followed by the write result and
            // the refusal reason.
            if (client.NextOf(msg::Display, p) == 0) break;
            if (p.size() >= display::WithResult && p[display::Status] < 0x20 &&
                DisplayEchoAddress(p) == address) {
                echoed = true;
                EXPECT_EQ(DisplayWriteResult(p), c.result) << c.param;
                EXPECT_EQ(DisplayRefusalReason(p), c.reason) << c.param;
            }
        }
        EXPECT_TRUE(echoed) << c.param;
    }
}

TEST_F(SimPty, PacedLineStaysNearTheLineRate) {
    Start(true);
    TBytes p;
    ASSERT_EQ(client.NextOf(msg::Display, p), msg::Display);
    // Keep the line busy with the longest block reads, asked for as soon as each answer is in.
    const std::uint16_t table = sim->Image().tableAreaStart;
    // The first answer is awaited before timing starts, and a second request is queued at once, so
    // the measured span begins with the line already busy.
    client.Send(req::ReadConfig, table, {125});
    std::size_t raw = 0;
    ASSERT_EQ(client.NextOf(msg::ConfigWords, p), msg::ConfigWords);
    client.Send(req::ReadConfig, table, {125});
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    for (int answers = 0; answers < 8;) {
        const std::uint8_t t = client.Next(p, &raw);
        ASSERT_NE(t, 0) << "the line went quiet";
        bytes += raw;
        // A new request goes out after every answer and after every display frame, which is also
        // the PC's turn, so the line never waits on the client.
        if (t == msg::ConfigWords || t == msg::Display) client.Send(req::ReadConfig, table, {125});
        if (t == msg::ConfigWords) ++answers;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Bytes are counted from the first frame after start. For example, 15360 bytes in 8 s gives
    // 1920 bytes/s, which prints as 100%.
    const double rate = static_cast<double>(bytes) / seconds;
    std::printf("pseudo-terminal, wall clock: %zu bytes in %.3f s = %.0f bytes/s (%.0f%% of 1920)\n", bytes, seconds,
                rate, 100.0 * rate / 1920.0);
    // Very loose: only catches a line that is not paced at all.
    EXPECT_LT(rate, 1920 * 1.5);
}

// A child program, killed and reaped if the test ends before it exited.
class TChild {
public:
    explicit TChild(pid_t pid) : pid_(pid) {}
    ~TChild() {
        // A pid of -1 means the child was already reaped by Exited. Otherwise it is killed and
        // reaped so that no process or zombie outlives the test.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    // Waits for the child's exit within the guard; false when it has not exited.
    bool Exited(int& status) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
        for (;;) {
            // WNOHANG polls without blocking, every 5 ms. A negative result, such as when there is
            // no such child, ends the wait with false.
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return true;
            }
            if (done < 0 || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    pid_t pid_;
};

// The first line the child writes to `fd`, within the guard; false when none came.
bool ReadLine(int fd, std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        // Each poll waits at most for the time left, so the total wait stays within the guard.
        const int ready = ::poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char c = 0;
        // The pipe is read one byte at a time, so nothing after the newline is consumed. End of
        // file or an error returns false, leaving the partial text in line for the failure
        // message.
        if (::read(fd, &c, 1) != 1) return false;
        if (c == '\n') return true;
        line += c;
    }
}

// The program itself: prints its terminal, makes the link, answers, stops on SIGTERM.
TEST(SimProgram, ServesUntilStopped) {
    // The process id in the link name keeps concurrent test runs from using the same path.
    const std::string link = ::testing::TempDir() + "tvx-sim-link-" + std::to_string(::getpid());
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // In the child, stdout goes to the pipe. If exec fails, _exit(127) ends it without running the
    // parent's exit handlers or flushing its inherited stdio buffers.
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl(TVX_SIM_PROGRAM, TVX_SIM_PROGRAM, "--no-pacing", "--reply-window", "200", "--link", link.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Taken right after the fork, so a failed assertion below still kills and reaps the child.
    TChild child(pid);
    ::close(out[1]);
    std::string path;
    // The parent closed its write end, so ReadLine sees end of file instead of waiting out the
    // guard if the child dies without printing.
    const bool printed = ReadLine(out[0], path);
    ::close(out[0]);
    ASSERT_TRUE(printed) << "the simulator printed no terminal: " << path;
    // rfind at position 0 tests for a prefix: the result is 0 only if the path starts with
    // /dev/pts/.
    EXPECT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    char target[256] = {};
    // readlink does not write a terminator. The zeroed buffer and the size minus one keep target
    // terminated.
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(path, target);
    {
        // The inner scope closes the client's descriptor before SIGTERM is sent.
        TClient client;
        ASSERT_TRUE(client.Open(link));
        TBytes p;
        EXPECT_EQ(client.Request(req::Identify, 0, {0}, msg::Configuration, p), msg::Configuration);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    // A successful Exited reaps the child and clears its pid, so TChild's destructor does nothing
    // afterwards.
    ASSERT_TRUE(child.Exited(status)) << "still running after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(::access(link.c_str(), F_OK), 0) << "the link is removed on exit";
}

TEST(SimProgram, HelpAndBadOptions) {
    struct Case {
        std::vector<const char*> args;
        int exitCode;
    } cases[] = {{{"--help"}, 0}, {{"--bogus"}, 2}, {{"--corrupt", "2"}, 2}, {{"--refuse"}, 2},
                 {{"--desc", "/nonexistent.tvs"}, 1}};
    for (const auto& c : cases) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child's stdout and stderr go to /dev/null, keeping usage and error text out of
            // the test output.
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
            // execv takes non-const char pointers, hence the casts. The list starts with the
            // program path as argv[0] and ends with the nullptr that execv requires.
            std::vector<char*> argv{const_cast<char*>(TVX_SIM_PROGRAM)};
            for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
            argv.push_back(nullptr);
            ::execv(TVX_SIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        TChild child(pid);
        int status = 0;
        ASSERT_TRUE(child.Exited(status)) << c.args[0];
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.args[0];
    }
}

} // namespace
} // namespace tvx
