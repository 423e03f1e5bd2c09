// Writes the packaged desktop entry, from the same text "-install" writes, so the two
// cannot drift apart.
#include "core/shell/desktop_entry_install.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: make_desktop_entry <program> <output file>\n", stderr);
        return 2;
    }
    QFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    const QByteArray text =
        bc::shell::desktopEntryText(QString::fromLocal8Bit(argv[1]), false).toUtf8();
    return out.write(text) == text.size() ? 0 : 1;
}
