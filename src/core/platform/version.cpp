#include "core/platform/version.h"

#include <QStringList>

namespace bc::platform {

namespace {

#define BC_TEXT_OF(x) #x
#define BC_EXPANDED_TEXT_OF(x) BC_TEXT_OF(x)

// A part the project version leaves out is defined empty by the build; it counts as 0.
QString part(const char *text)
{
    return QString::number(QByteArray(text).toUInt());
}

} // namespace

QString programVersionText()
{
    const QStringList parts = {
        part(BC_EXPANDED_TEXT_OF(BC_VERSION_MAJOR)), part(BC_EXPANDED_TEXT_OF(BC_VERSION_MINOR)),
        part(BC_EXPANDED_TEXT_OF(BC_VERSION_PATCH)), part(BC_EXPANDED_TEXT_OF(BC_VERSION_TWEAK))};
    return parts.join(u'.');
}

} // namespace bc::platform
