#pragma once

#include <QUrl>

#include <functional>

namespace bc::update {

// Opens a web address in the user's browser (the shell verb "open" on an http address).
// Only http and https addresses are opened. True when the start was handed over.
bool openWebPage(const QUrl &url);

// Who opens web pages: the program sets Qt's desktop services at start, tests a recorder;
// an empty function restores the built-in opener (the desktop's default application for
// the address's scheme, else xdg-open).
using WebPageOpener = std::function<bool(const QUrl &)>;
void setWebPageOpener(WebPageOpener opener);

} // namespace bc::update
