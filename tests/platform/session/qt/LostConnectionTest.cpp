// A warning of Qt's X11 back end near the end of the X server: a request that failed
// because the server was ending is not said, the loss's one line is; the same warning
// while the server goes on is said as usual. Each case runs in a process of its own
// (the application object is made once per process, and the loss ends the process).
#include <gtest/gtest.h>

#include <gmock/gmock.h>
#include <stdlib.h>
#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "QtWindows.h"
#include "Xvfb.h"

namespace {

// The category Qt's X11 back end says its warnings in.
Q_LOGGING_CATEGORY(lcQtX11, "qt.qpa.xcb")

constexpr char kWarning[] = "a request failed";

enum class ServerEnds { Before, During, Never };

struct Case {
  const char* name;
  ServerEnds ends;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// In the child: the platform's application on a server of its own, the warning, the
// server ending as the case says, then Qt's event loop until the process ends.
[[noreturn]] void WarnAsTheServerEnds(ServerEnds ends) {
  auto server = std::make_unique<XvfbServer>(640, 480);
  setenv("DISPLAY", server->Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("XDG_RUNTIME_DIR", ::testing::TempDir().c_str(), 1);
  Native::EnsureApplication();
  std::thread ending;
  switch (ends) {
    case ServerEnds::Before:
      server.reset();  // gone, and its socket closed, before libxcb reads again
      break;
    case ServerEnds::During:
      // Ends while the warning is held, a while after it (an X server ending under
      // load takes a while to close its clients' sockets).
      ending = std::thread([s = std::move(server)]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        s.reset();
      });
      break;
    case ServerEnds::Never:
      break;
  }
  qCWarning(lcQtX11) << kWarning;
  // A warning is held for a moment before it is said; the test ends once it has been.
  if (ends == ServerEnds::Never) QTimer::singleShot(5000, [] { std::_Exit(3); });
  QApplication::exec();
  if (ending.joinable()) ending.join();
  std::_Exit(4);  // the event loop ended, and the loss was never found
}

class LostConnection : public ::testing::TestWithParam<Case> {};

TEST_P(LostConnection, AQtX11WarningIsSaidOnlyWhileTheServerGoesOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const ServerEnds ends = GetParam().ends;
  using ::testing::AllOf;
  using ::testing::HasSubstr;
  using ::testing::Not;
  if (ends == ServerEnds::Never) {
    EXPECT_EXIT(WarnAsTheServerEnds(ends), ::testing::ExitedWithCode(3), HasSubstr(kWarning));
  } else {
    EXPECT_EXIT(WarnAsTheServerEnds(ends), ::testing::ExitedWithCode(1),
                AllOf(HasSubstr("X11 connection broke"), Not(HasSubstr(kWarning))));
  }
}

const Case kCases[] = {
    {"ServerEndedBefore", ServerEnds::Before},
    {"ServerEndsWhileItIsHeld", ServerEnds::During},
    {"ServerGoesOn", ServerEnds::Never},
};

INSTANTIATE_TEST_SUITE_P(Qt, LostConnection, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
