/*
 * Extract dialog shell: handleMessage answers every message with 0, and destruction stops message
 * delivery first.
 */
#include "archive/extract/extract_form.h"

namespace bc {

TfrmExtract::TfrmExtract(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExtract"));
}

TfrmExtract::~TfrmExtract()
{
    stopMessages();
}

qintptr TfrmExtract::handleMessage(quint32, platform::WParam, platform::LParam)
{
    return 0;
}

} // namespace bc
