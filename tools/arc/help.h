/*
 * Declarations of the help and version text builders.
 */
#pragma once

#include <string>

namespace arc {

std::string helpText();
std::string versionText();

} // namespace arc
