#pragma once

#include <QUrl>

namespace bc::update {

// Opens a web address in the user's browser through the platform's shell launcher.
// Only http and https addresses are opened. True when the start was handed over.
bool openWebPage(const QUrl &url);

} // namespace bc::update
