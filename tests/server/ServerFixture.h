#pragma once

#include "server/ServerConfig.h"
#include "server/ServerContext.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace servertest {

enum class Backend { Sqlite, Postgres };

std::string BackendName(const ::testing::TestParamInfo<Backend> &info);

// A configuration with a fresh data folder and a fresh, empty database of the backend: a SQLite
// file in the folder, or a new database on the shared PostgreSQL cluster. Skips the test when
// PostgreSQL is not installed.
class BackendTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    // The context (database migrated, files folder), opened on first use.
    velmora::server::ServerContext &Context();
    // A package in the data folder: a ZIP with mess.dat, todo.bat and a payload of payloadBytes.
    QString MakePackage(const QString &name, const std::string &from, const std::string &to,
                        const std::string &updateTime = "1", std::size_t payloadBytes = 100);

    QTemporaryDir dir_;
    velmora::server::ServerConfig config_;
    std::unique_ptr<velmora::server::ServerContext> context_;
};

// A database address of the backend for a new, empty database (nothing when PostgreSQL is not
// installed: reason says why).
std::optional<QString> NewDatabase(Backend backend, const QTemporaryDir &dir, QString *reason);

} // namespace servertest
