#pragma once

#include <QString>

class QWidget;

namespace bc {

// A Yes/No question to the user. The dialogs ask through it so that tests can answer.
class YesNoQuestion
{
public:
    virtual ~YesNoQuestion() = default;
    virtual bool ask(QWidget *parent, const QString &caption, const QString &text) = 0;
};

// Asks with a message box (Yes and No buttons, No as the default).
class MessageBoxQuestion : public YesNoQuestion
{
public:
    bool ask(QWidget *parent, const QString &caption, const QString &text) override;
};

} // namespace bc
