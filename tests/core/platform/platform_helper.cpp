// A second process for the platform tests.
//   platform_helper write <hive-dir> <key> <prefix> <count>: writes <prefix>0.. as DWORDs,
//                                                            one write per value
//   platform_helper get <hive-dir> <key> <name>: prints the value as JSON
//   platform_helper hold: waits until its standard input closes
#include "core/platform/registry.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace bc::platform;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    if (command == u"hold") {
        char buffer[64];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        return 0;
    }
    if (args.size() < 5)
        return 2;
    qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(args[2]));
    if (command == u"write" && args.size() == 6) {
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i) {
            auto key = RegistryKey::create(Hive::CurrentUser, args[3]);
            if (!key || !key->writeDword(args[4] + QString::number(i), quint32(i)))
                return 1;
        }
        return 0;
    }
    if (command == u"get") {
        const auto key = RegistryKey::open(Hive::CurrentUser, args[3]);
        const auto value = key ? key->value(args[4]) : std::nullopt;
        if (!value)
            return 1;
        QJsonObject out{{QStringLiteral("type"), int(value->type)},
                        {QStringLiteral("text"), value->text},
                        {QStringLiteral("dword"), qint64(value->dword)}};
        std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
        return 0;
    }
    return 2;
}
