#pragma once

#include <QString>

namespace bc::platform {

// "major.minor.patch.tweak" of the version compiled in from the build.
QString programVersionText();

} // namespace bc::platform
