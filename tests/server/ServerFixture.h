#pragma once

#include "server/ServerConfig.h"
#include "server/ServerContext.h"
#include "server/SigningKey.h"

#include "packet/TSyncAnswer.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace servertest {

enum class Backend { Sqlite, Postgres };

std::string BackendName(const ::testing::TestParamInfo<Backend> &info);

// A configuration with a fresh data folder, holding a signing key, and a fresh, empty database of
// the backend: a SQLite file in the folder, or a new database on the shared PostgreSQL cluster.
// Skips the test when PostgreSQL is not installed.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    // The context (database migrated, files folder), opened on first use.
    velmora::server::ServerContext &Context();
    // A package in the data folder: a ZIP with mess.dat, todo.bat and a payload of payloadBytes.
    QString MakePackage(const QString &name, const std::string &from, const std::string &to,
                        const std::string &updateTime = "1", std::size_t payloadBytes = 100);
    // The bytes of a request packet with its update section (and a section padding it to its
    // size, when given), as the program writes it; by default of a new installation.
    QByteArray RequestPacket(const std::string &stamp, const std::string &version = "1.0",
                             const std::string &padding = std::string(),
                             const std::string &userId = "-1");
    // An answer packet's bytes read as the program reads them.
    std::unique_ptr<TSyncAnswer> ReadAnswer(const QByteArray &bytes);
    // The rows of a table.
    int Count(const char *table);
    // An exchange of an installation as the exchange records it: the number of a new session,
    // version 1.0, and contact data whose organisation is given (the other fields "-").
    velmora::server::ExchangeRecord RecordedExchange(int32_t installation, bool isNew,
                                                     const QString &organisation);

    QTemporaryDir dir_;
    velmora::server::ServerConfig config_;
    std::unique_ptr<velmora::server::ServerContext> context_;
    std::optional<velmora::server::SigningKey> key_;
};

// Writes the vendor's test key (TestSigningKey::Vendor, the key the test programs install with)
// to path as the server keeps its signing key, and gives it as the server reads it.
velmora::server::SigningKey InstallVendorKey(const QString &path);

// A database address of the backend for a new, empty database (nothing when PostgreSQL is not
// installed: reason says why).
std::optional<QString> NewDatabase(Backend backend, const QTemporaryDir &dir, QString *reason);

} // namespace servertest
