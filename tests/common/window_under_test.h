#pragma once

#include "common/isolated_environment.h"
#include "common/recording_prompts.h"
#include "gui/app/main_window.h"

#include <QTreeView>
#include <QtTest>
#include <memory>

namespace bc::test {

// The main window as the GUI tests drive it: in an environment of its own (settings,
// temporary and home folders), with every question of its operations answered and
// recorded, and the console tools speaking English. A case writes the files the window
// should find, then calls start().
class WindowUnderTest
{
public:
    enum class Show
    {
        Shown,
        Hidden, // for cases that only drive commands and never look at the screen
    };

    WindowUnderTest() { qputenv("LC_ALL", "C"); }
    ~WindowUnderTest()
    {
        // The prompts take themselves out of the window, and the window goes before the
        // folders it works in.
        prompts.reset();
        window.reset();
    }
    WindowUnderTest(const WindowUnderTest &) = delete;
    WindowUnderTest &operator=(const WindowUnderTest &) = delete;

    bool isValid() const { return env.isValid(); }
    QString filePath(const QString &name) const { return env.filePath(name); }

    // Makes the window; when shown, it is on the screen on return. False when the grid is
    // missing or the window never appeared.
    [[nodiscard]] bool start(Show show = Show::Shown)
    {
        window = std::make_unique<MainWindow>();
        prompts = std::make_unique<RecordingPrompts>(*window);
        grid = window->findChild<QTreeView *>(QStringLiteral("grid"));
        if (!grid)
            return false;
        if (show == Show::Hidden)
            return true;
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    IsolatedEnvironment env;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<RecordingPrompts> prompts;
    QTreeView *grid = nullptr;
};

} // namespace bc::test
