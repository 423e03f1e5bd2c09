#pragma once

#include "core/engine/engine_table.h"
#include "core/engine/jobs/archive_job.h"

#include <QString>

namespace bc::engine {

// What the Test command tests.
struct TestRequest
{
    QString folder;   // the archive's folder
    QString name;     // the archive's file name in it
    QString password; // empty: none known yet
    // Where the console archiver lives; empty: the program's own folder.
    QString programFolder;
    NameCodePage nameCodePage = {}; // the one the window reads the archive's names with
};

// Tests one archive with the engine the table gives (the console archiver's "t", or the
// library decoding every item) and keeps the summary for the information window. A
// password the archive wants is asked and the test run again; a damaged archive, a file
// that is no archive and a failed run end as Failed with the message the user sees (an
// error box for the console archiver, a notice for the library). Nothing is written.
class TestJob final : public ArchiveJob
{
    Q_OBJECT
public:
    TestJob(TestRequest request, Questions &questions, QObject *parent = nullptr);
    ~TestJob() override;

    Backend backend() const { return m_backend; }
    // The folder and the name joined: how questions, messages and the summary name it.
    QString archivePath() const;

protected:
    void doStart() override;
    void attemptCompleted(BackendRun &run) override;

private:
    const TestRequest m_request;
    const Backend m_backend;
};

} // namespace bc::engine
