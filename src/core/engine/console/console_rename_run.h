#pragma once

#include "core/engine/archive_backend.h"

#include <QTemporaryDir>
#include <memory>

namespace bc::engine {

// A rename inside an ".arc" archive, which the archiver cannot do in place: the old entry
// is extracted into a private work folder, renamed there, added under the new name, and
// only then deleted. The add and the delete change a copy beside the archive, which
// replaces it only when both succeeded: a failure or a stop at any step leaves the archive
// as it was.
class ConsoleRenameRun final : public BackendRun
{
    Q_OBJECT
public:
    explicit ConsoleRenameRun(RenameOrder order);
    ~ConsoleRenameRun() override;

    bool writesArchive() const override { return true; }

protected:
    void doStart() override;
    void stopWorkers() override;

private:
    enum class Step
    {
        Extract,
        Add,
        Delete,
    };

    void runStep(Step step, std::unique_ptr<BackendRun> run);
    void onStepEnded();
    // Between the extraction and the add: the file takes its new name in the work folder.
    bool renameInWorkFolder();
    QString workPath(const QString &name) const;
    // The copy the add and the delete change, beside the archive (the same file system,
    // so that it replaces the archive in one step).
    bool makeWorkCopy();
    void removeWorkCopy();
    void failAndEnd(const QString &text);

    const RenameOrder m_order;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_copy;
    Step m_step = Step::Extract;
    std::unique_ptr<BackendRun> m_current;
    std::unique_ptr<BackendRun> m_previous; // the step whose ended() started the next
};

} // namespace bc::engine
