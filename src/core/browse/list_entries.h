#pragma once

#include "core/engine/console/console_run_sink.h"

#include <QList>

namespace bc {

class ArchiveModel;

// Entries of a listing handed to the window at once, in the archive's order. Both engines
// give them in this form: the path inside the archive without a trailing separator, the
// size whole (64 bits, 0 for folders), the date invalid when the archive holds none. The
// library's dates are in UTC (converting a million of them would cost more than reading
// them); the console archiver's are local. Either compares and sorts rightly; the grid
// shows both in local time.
using ListEntryBatch = QList<console::ListEntry>;

// Stores one listed entry: a folder by its path, a file under the folder its path names
// (folders it needs are made on the way).
void addListEntry(ArchiveModel &model, const console::ListEntry &entry);

} // namespace bc
