#pragma once

#include "fake_service.h"

#include <QString>
#include <QTemporaryDir>

namespace bc::test {

// Certificates for one test run, made by the openssl tool in a temporary folder: a test
// authority, a certificate it signed for 127.0.0.1, one it signed for another host name,
// and one for 127.0.0.1 that only signs itself.
class TestCertificates
{
public:
    // False, with the tool's complaint in `error`, when openssl could not make them.
    bool make(QString *error);

    QString authorityFile() const; // the authority's certificate (PEM)
    TlsIdentity loopback;
    TlsIdentity otherHost;
    TlsIdentity selfSigned;

private:
    bool run(const QStringList &arguments, QString *error);
    TlsIdentity read(const QString &name) const;

    QTemporaryDir m_dir;
};

} // namespace bc::test
