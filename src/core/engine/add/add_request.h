#pragma once

#include "core/browse/listing_types.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"

#include <QString>

namespace bc::engine {

// Everything one add needs, as values.
struct AddRequest
{
    QString archive;     // the path the user asked for
    QString type;        // the type list's text ("arc", "rar", "7z", ...): it picks the engine
    QString folder;      // the folder the selected names are relative to
    QString innerFolder; // the folder inside the archive that receives them; may be empty
    OwningList<ViewRow> selection;
    // Console: a list-file argument (`@"<path>"`) the caller wrote and removes. Empty: the
    // job writes its own list into the view folder of `workFolder` and removes it.
    QString listFileArgument;
    QString workFolder; // the private working folder; empty: privateUserTmpDir()
    // One file of `folder`, added without a list and without the options below (renaming
    // inside an ".arc" archive). Empty: the selection.
    QString oneFile;
    AddUpdateMode mode = AddUpdateMode::AddAndReplace;
    int compressionIndex = 4; // the compression list's index; -1 when it is off
    int encryptionIndex = -1; // the encryption list's index; -1 when it is off
    bool encryptFileNames = false;
    QString password; // as typed
};

} // namespace bc::engine
