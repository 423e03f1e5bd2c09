#pragma once

#include <QString>

namespace bc {

// Starts `program` with administrator rights (the system asks the user for consent).
// `parameters` is one command-line text, split as a shell would. True when the start was
// handed over; it does not wait for the program.
bool runElevated(const QString &program, const QString &parameters);

} // namespace bc
