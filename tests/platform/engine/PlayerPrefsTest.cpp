/*
 * Checks the static preference store: a value reads back only as the kind it was set with, and a
 * set value outlives a process that dies without cleanup. The second test forks, so the parent can
 * learn the child's values from storage alone.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/engine/PlayerPrefs.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

using PlayerPrefsTest = Tovela::Test::EngineTest;

TEST_F(PlayerPrefsTest, ValuesKeepTheirKind) {
    PlayerPrefs::SetInt("copyVersion", 3);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("languageid", "pt");
    EXPECT_EQ(PlayerPrefs::GetInt("copyVersion"), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("languageid"), "pt");
    EXPECT_EQ(PlayerPrefs::GetInt("languageid", -1), -1);  // a string is not an int
    EXPECT_EQ(PlayerPrefs::GetString("missing", "def"), "def");
    // The explicit length keeps the NUL byte inside the string; built from the bare literal it
    // would end after "a" and have size 1.
    PlayerPrefs::SetString("languageid", std::string("a\0b", 3));
    EXPECT_EQ(PlayerPrefs::GetString("languageid").size(), 3u);
    PlayerPrefs::DeleteKey("copyVersion");
    EXPECT_FALSE(PlayerPrefs::HasKey("copyVersion"));
    EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
}

TEST_F(PlayerPrefsTest, ValueSetBeforeKillIsThereAfterRestart) {
    PlayerPrefs::Close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlayerPrefs::SetInt("copyVersion", 42);
        PlayerPrefs::SetString("languageid", "en");
        // SIGKILL cannot be caught, so no destructor or exit handler gets to write anything late.
        kill(getpid(), SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(PlayerPrefs::GetInt("copyVersion"), 42);
    EXPECT_EQ(PlayerPrefs::GetString("languageid"), "en");
}

}  // namespace
