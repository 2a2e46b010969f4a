#include "support/DialectoOdbcTeste.h"

#include <sqlite3.h>

namespace {

// 1 inside a transaction, 0 outside: @@TRANCOUNT and XACT_STATE() as SQLite can say them.
void EmTransaccao(sqlite3_context *contexto, int, sqlite3_value **)
{
    sqlite3_result_int(contexto, sqlite3_get_autocommit(sqlite3_context_db_handle(contexto)) ? 0 : 1);
}

int Regista(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    return sqlite3_create_function(db, "ZdEmTransaccao", 0, SQLITE_UTF8, nullptr, EmTransaccao, nullptr, nullptr);
}

using Entrada = void (*)();

} // namespace

DialectoOdbcTeste::DialectoOdbcTeste()
{
    // The same entry registered again is registered once.
    sqlite3_auto_extension(reinterpret_cast<Entrada>(Regista));
}

QString DialectoOdbcTeste::ConsultaEstadoTransaccao() const
{
    return QStringLiteral("select ZdEmTransaccao(), ZdEmTransaccao()");
}

QString CadeiaComoSqlServer(const QString &ficheiro, const QString &opcoes)
{
    return QStringLiteral("DRIVER={" CONVERSOR_DRIVER_COMO_SQLSERVER "};Database=") + ficheiro + QLatin1Char(';')
           + opcoes;
}
