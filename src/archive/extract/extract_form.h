#pragma once

#include "platform/messages.h"

#include <QDialog>

namespace bc {

// The extract dialog and the one extraction routine every kind of extraction runs through.
class TfrmExtract : public QDialog, public platform::MessageTarget
{
    Q_OBJECT
public:
    explicit TfrmExtract(QWidget *parent = nullptr);
    ~TfrmExtract() override;

    qintptr handleMessage(quint32 msg, platform::WParam wParam, platform::LParam lParam) override;
};

} // namespace bc
