#pragma once

#include "fake_service.h"

#include "core/vscan/scan_events.h"
#include "core/vscan/scan_scheduler.h"
#include "core/vscan/task_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace bc::test {

// Timings that keep a scan within seconds; the clock only moves when a test moves it.
inline vscan::ScanTimings fastTimings()
{
    vscan::ScanTimings t;
    t.passIntervalMs = 20;
    t.pollPauseMs = 10;
    t.apiTimeoutMs = 5000;
    return t;
}

inline vscan::ServiceConfig configFor(const QString &root, const QString &reportServer = {})
{
    vscan::ServiceConfig c = vscan::ServiceConfig::defaults();
    c.apiRoot = root;
    c.siteRoot = root;
    c.reportServer = reportServer;
    return c;
}

// A task list with its scheduler driven pass by pass, over files in a temporary folder.
struct ScanFixture
{
    explicit ScanFixture(const vscan::ServiceConfig &config,
                         const vscan::ScanTimings &timings = fastTimings())
        : clock(
              std::make_shared<vscan::ManualClock>(QDateTime(QDate(2024, 2, 1), QTime(12, 0, 0)))),
          list(config, timings, clock), scheduler(&list)
    {}

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }

    vscan::ScanTaskPtr add(const QString &name, const QByteArray &bytes)
    {
        list.addPath(writeFile(name, bytes));
        return list.tasks().last();
    }

    // Runs passes until `done` holds; false when it never does within `ms`.
    template <typename Done> bool runUntil(Done done, int ms = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                if (done())
                    return true;
                scheduler.runPass();
                QTest::qWait(5);
                return done();
            },
            ms);
    }

    bool reaches(const vscan::ScanTaskPtr &task, vscan::ScanState state, int ms = 10000)
    {
        return runUntil([&] { return task->state() == state; }, ms);
    }

    QTemporaryDir dir;
    std::shared_ptr<vscan::ManualClock> clock;
    vscan::ScanTaskList list;
    vscan::ScanScheduler scheduler;
};

} // namespace bc::test
