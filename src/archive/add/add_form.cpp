/*
 * Add dialog shell: every message is answered with 0, and message delivery stops on destruction.
 */
#include "archive/add/add_form.h"

namespace bc {

TfrmAdd::TfrmAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdd"));
}

TfrmAdd::~TfrmAdd()
{
    stopMessages();
}

qintptr TfrmAdd::handleMessage(quint32, platform::WParam, platform::LParam)
{
    return 0;
}

} // namespace bc
