#pragma once

#include "core/commandline/start_request.h"

#include <QString>
#include <optional>

namespace bc {

// Carries out the start requests that need no main window: printing help or the version,
// ending with an error, or extracting archives next to themselves. No value: the main
// window carries out the request. Otherwise the program's exit status.
std::optional<int> runWithoutWindow(const commandline::StartRequest &request);

// A text for the terminal, ending with one line break.
inline QString withNewline(const QString &text)
{
    return text.endsWith(u'\n') ? text : text + u'\n';
}

} // namespace bc
