/*
 * Opens a file for reading only if it is a regular, non-sequential file, and closes it again if it
 * proves sequential.
 */
#include "core/vscan/regular_file.h"

#include <QFileInfo>

namespace bc::vscan {

bool openRegularFile(QFile &file)
{
    if (!QFileInfo(file.fileName()).isFile())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.isSequential()) {
        file.close();
        return false;
    }
    return true;
}

} // namespace bc::vscan
