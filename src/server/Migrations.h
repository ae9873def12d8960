#pragma once

#include "server/Database.h"

#include <QString>

#include <vector>

namespace velmora::server {

// The schema, as numbered migrations applied in order at start; the database records the last one
// applied in schema_migrations. A migration, once released, is never changed: a later change of
// the schema is a new migration at the end of the list.
struct MigrationStep {
    enum class Kind {
        Sql,      // one statement, the same for both databases; "{autoid}" stands for an integer
                  // key the database assigns
        Sequence, // a named sequence of signed 32-bit values starting at 1
    };
    Kind what;
    const char *text;
};

struct Migration {
    int number;
    const char *name;
    std::vector<MigrationStep> steps;
};

const std::vector<Migration> &Migrations();

// A statement of a migration in the dialect of the database.
QString DialectSql(const char *text, SqlDialect dialect);

} // namespace velmora::server
