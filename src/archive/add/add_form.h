#pragma once

#include "platform/messages.h"

#include <QDialog>

namespace bc {

// The add dialog: archive name and type, update mode, level, password and cipher.
class TfrmAdd : public QDialog, public platform::MessageTarget
{
    Q_OBJECT
public:
    explicit TfrmAdd(QWidget *parent = nullptr);
    ~TfrmAdd() override;

    qintptr handleMessage(quint32 msg, platform::WParam wParam, platform::LParam lParam) override;
};

} // namespace bc
