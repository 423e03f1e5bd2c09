#pragma once

#include <QString>

namespace bc {

// `count` characters drawn from 0-9, A-Z and a-z.
QString randomNameChars(int count);

// A path in `folder` made of eight random characters and the extension of `templateName`
// ("1.lst" gives "<folder>/Xy3kQ9aB.lst"). The folder is created when missing; the file
// is not created, but the name is one that does not exist yet.
QString makeUniqueTempName(const QString &templateName, const QString &folder);

} // namespace bc
