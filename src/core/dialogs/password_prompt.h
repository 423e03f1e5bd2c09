#pragma once

#include <QString>

#include <optional>

namespace bc {

// Asks the user for an archive's password. The GUI answers with the password dialog;
// tests answer from a script. No value means the user cancelled.
class PasswordPrompt
{
public:
    virtual ~PasswordPrompt() = default;
    // The text exactly as typed, blanks included.
    virtual std::optional<QString> askPassword() = 0;
};

} // namespace bc
