#include "test_certificates.h"

#include <QFile>
#include <QProcess>

namespace bc::test {

namespace {

// Extensions by name; the authority signs, the others serve one host each.
const QByteArray kConfig = "[req]\n"
                           "distinguished_name = dn\n"
                           "[dn]\n"
                           "[authority]\n"
                           "basicConstraints = critical,CA:TRUE\n"
                           "keyUsage = critical,keyCertSign,cRLSign\n"
                           "subjectKeyIdentifier = hash\n"
                           "[loopback]\n"
                           "basicConstraints = CA:FALSE\n"
                           "subjectAltName = IP:127.0.0.1\n"
                           "[other]\n"
                           "basicConstraints = CA:FALSE\n"
                           "subjectAltName = DNS:wrong.example\n";

// Appended to every key-making req: a fresh prime256v1 elliptic-curve key, written without a
// passphrase because of -nodes.
const QStringList kNewKey{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

} // namespace

// The working directory is the temporary folder, so relative names in arguments land there. Fails
// when the tool does not finish within 60 seconds (this includes failing to start), crashes, or
// exits non-zero. error must not be null; it then gets the joined arguments, QProcess's error text
// and the tool's standard error.
bool TestCertificates::run(const QStringList &arguments, QString *error)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_dir.path());
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2 %3")
                     .arg(arguments.join(u' '), openssl.errorString(),
                          QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

TlsIdentity TestCertificates::read(const QString &name) const
{
    TlsIdentity identity;
    QFile certificate(m_dir.filePath(name + QStringLiteral(".pem")));
    QFile key(m_dir.filePath(name + QStringLiteral(".key")));
    if (certificate.open(QIODevice::ReadOnly))
        identity.certificate = certificate.readAll();
    if (key.open(QIODevice::ReadOnly))
        identity.key = key.readAll();
    return identity;
}

QString TestCertificates::authorityFile() const
{
    return m_dir.filePath(QStringLiteral("authority.pem"));
}

bool TestCertificates::make(QString *error)
{
    QFile config(m_dir.filePath(QStringLiteral("openssl.cnf")));
    if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly) ||
        config.write(kConfig) != kConfig.size()) {
        *error = QStringLiteral("cannot write the openssl configuration");
        return false;
    }
    config.close();
    // Only the two self-signed req -x509 calls use these; signed certificates pass -days 2 to x509
    // themselves.
    const QStringList common{"-config", "openssl.cnf", "-days", "2"};
    // Makes a key and a request with CN set to host, then has the authority sign it with the named
    // extension section. This needs authority.pem and authority.key to exist already.
    const auto signedBy = [&](const QString &name, const QString &host, const QString &section) {
        return run(QStringList{"req", "-new", "-config", "openssl.cnf", "-subj", "/CN=" + host,
                               "-keyout", name + ".key", "-out", name + ".csr"} +
                       kNewKey,
                   error) &&
               run({"x509", "-req", "-in", name + ".csr", "-CA", "authority.pem", "-CAkey",
                    "authority.key", "-set_serial", QString::number(qHash(name) & 0xffff), "-days",
                    "2", "-extfile", "openssl.cnf", "-extensions", section, "-out", name + ".pem"},
                   error);
    };
    const bool made =
        run(QStringList{"req", "-x509", "-subj", "/CN=Brindlecap test authority", "-extensions",
                        "authority", "-keyout", "authority.key", "-out", "authority.pem"} +
                common + kNewKey,
            error) &&
        signedBy(QStringLiteral("loopback"), QStringLiteral("127.0.0.1"),
                 QStringLiteral("loopback")) &&
        signedBy(QStringLiteral("other"), QStringLiteral("wrong.example"),
                 QStringLiteral("other")) &&
        run(QStringList{"req", "-x509", "-subj", "/CN=127.0.0.1", "-extensions", "loopback",
                        "-keyout", "self.key", "-out", "self.pem"} +
                common + kNewKey,
            error);
    if (!made)
        return false;
    // Missing or unreadable files would leave the matching field empty.
    loopback = read(QStringLiteral("loopback"));
    otherHost = read(QStringLiteral("other"));
    selfSigned = read(QStringLiteral("self"));
    return true;
}

} // namespace bc::test
