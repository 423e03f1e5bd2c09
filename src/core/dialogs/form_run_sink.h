#pragma once

#include "core/archive/console/console_run_sink.h"
#include "core/platform/messages.h"

namespace bc {

// Hands a console run's password prompt and error lines to the form that runs it, as
// messages: `passwordMessage` with wParam 0, `errorMessage` with wParam 0 for a file that
// is no archive, 1 for a damaged archive and 2 for any other error (the form shows the
// archiver's own error line then).
class FormRunSink : public console::ConsoleRunSink
{
public:
    FormRunSink(platform::MessageTarget &form, quint32 passwordMessage, quint32 errorMessage)
        : m_form(form), m_passwordMessage(passwordMessage), m_errorMessage(errorMessage)
    {}

    void promptDetected() override { platform::sendMessage(&m_form, m_passwordMessage, 0, 0); }
    void errorLine(console::ArchiveError kind) override
    {
        platform::sendMessage(&m_form, m_errorMessage, errorWParam(kind), 0);
    }

    static platform::WParam errorWParam(console::ArchiveError kind)
    {
        switch (kind) {
        case console::ArchiveError::NotArchive:
            return 0;
        case console::ArchiveError::Damaged:
            return 1;
        case console::ArchiveError::Other:
            break;
        }
        return 2;
    }

private:
    platform::MessageTarget &m_form;
    const quint32 m_passwordMessage;
    const quint32 m_errorMessage;
};

} // namespace bc
