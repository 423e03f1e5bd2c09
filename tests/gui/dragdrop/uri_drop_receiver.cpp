// A small program of the tests standing in for a file manager: a window that accepts
// text/uri-list drops, moves the dropped files into its folder, prints their names and
// ends. Usage: uri_drop_receiver FOLDER X Y
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

class Receiver : public QWidget
{
public:
    explicit Receiver(QString folder) : m_folder(std::move(folder)) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        for (const QUrl &url : event->mimeData()->urls()) {
            const QString path = url.toLocalFile();
            const QString name = QFileInfo(path).fileName();
            if (QFile::rename(path, QDir(m_folder).filePath(name)))
                std::printf("received %s\n", qPrintable(name));
        }
        std::fflush(stdout);
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
    }

private:
    const QString m_folder;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    Receiver receiver(QString::fromLocal8Bit(argv[1]));
    receiver.setWindowTitle(QStringLiteral("receiver"));
    receiver.setGeometry(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(),
                         300, 300);
    receiver.show();
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(3); });
    return app.exec();
}
