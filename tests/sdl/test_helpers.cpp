// The detached start of the desktop's opener: one argument, no shell, no zombie.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/drivers/sdl/helpers.h"

namespace {

using namespace plat;

// Runs a stand-in for the opener, placed first on PATH, that writes down its arguments.
TEST(OpenerTest, TheTargetIsOneArgumentNoShellAndNoZombieIsLeft) {
  char dirTemplate[] = "/tmp/opener-test-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  std::string dir = dirTemplate, out = dir + "/args", script = dir + "/xdg-open";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << out << ".tmp'\nmv '" << out
      << ".tmp' '" << out << "'\n";
  }
  chmod(script.c_str(), 0755);
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir + ":" + oldPath).c_str(), 1);

  const std::string target = " http://x.example/?a=1&b=2; touch " + dir + "/pwned $(id) ";
  bool started = SpawnDetached({"xdg-open", target});
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(started);
  // The program runs on its own: wait for what it writes.
  for (int i = 0; i < 500 && access(out.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), "[" + target + "]\n");
  EXPECT_NE(access((dir + "/pwned").c_str(), F_OK), 0);
  // Nothing is left for this process to reap.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);

  EXPECT_FALSE(SpawnDetached({"no-such-program-anywhere-7"}));
  EXPECT_FALSE(SpawnDetached({}));
  // A file of the opener's name that may not be run cannot start either.
  std::ofstream(dir + "/not-runnable") << "#!/bin/sh\n";
  chmod((dir + "/not-runnable").c_str(), 0644);
  setenv("PATH", dir.c_str(), 1);
  EXPECT_FALSE(SpawnDetached({"not-runnable"}));
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
