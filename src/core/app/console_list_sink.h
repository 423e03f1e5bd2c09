#pragma once

#include "core/archive/console/console_run_sink.h"
#include "core/platform/messages.h"

namespace bc {

class TfrmMainArch;

// WParam of WM_NEED_PASSWORD: which listing asks.
constexpr platform::WParam kLibraryListing = 0;
constexpr platform::WParam kConsoleListing = 10;

// Where the console listing's parser reports: entries go into the window's archive
// model, prompts and "not an archive" become the window's messages. Runs on the
// window's thread.
class ConsoleListSink : public console::ConsoleRunSink
{
public:
    explicit ConsoleListSink(TfrmMainArch &window);

    void promptDetected() override;
    void notArchiveDetected() override;
    void busyStart() override;
    void listEntry(const console::ListEntry &entry) override;

private:
    TfrmMainArch &w;
};

} // namespace bc
