#pragma once

// The GNOME keyring of a test environment (scripts/test-env's keyring component), driven
// as a person would: its real unlock prompt answered through XTest, and the daemon stopped
// so that it keeps its bus name but answers nothing.

#include <string>

#include <sys/types.h>

namespace tessaryn::test_support {

// Whether gcr's "Unlock Login Keyring" prompt is on the screen.
[[nodiscard]] bool keyring_prompt_is_open();

// Waits up to 20 s for the prompt to show.
[[nodiscard]] bool wait_for_keyring_prompt();

// Waits for the prompt, brings it to the front and types xdotool key names into it
// ("Escape", "t e s t Return"), again while it stays open: keys sent while it is still
// mapping go nowhere. True once it has closed.
[[nodiscard]] bool answer_keyring_prompt(std::string const& keys);

// Brings the prompt to the front.
void activate_keyring_prompt();

// Stops the daemon that owns org.freedesktop.secrets for its lifetime.
//
//     StoppedKeyring silent;
//     ASSERT_TRUE(silent.stopped());
class StoppedKeyring {
public:
    StoppedKeyring();
    ~StoppedKeyring();
    StoppedKeyring(StoppedKeyring const&) = delete;
    StoppedKeyring& operator=(StoppedKeyring const&) = delete;

    [[nodiscard]] bool stopped() const { return m_pid > 0; }

private:
    pid_t m_pid { -1 };
};

}
