#pragma once

#include "db/Dialecto.h"

// The SQL Server dialect over SQLite's ODBC driver: the tests reach the ODBC
// path that way. Only the catalogue, which SQLite keeps in its own way, the
// identity read in the insert's batch, which SQLite's driver cannot return,
// and the savepoints, which SQLite writes its own way, are asked of SQLite.
class DialectoOdbcTeste : public DialectoSqlServer {
public:
    QString ConsultaChavePrimaria() const override { return DialectoSqlite().ConsultaChavePrimaria(); }
    QString ConsultaColunaIdentidade() const override { return DialectoSqlite().ConsultaColunaIdentidade(); }
    QString ConsultaTamanhosTexto() const override { return DialectoSqlite().ConsultaTamanhosTexto(); }
    QString ConsultaIndice() const override { return DialectoSqlite().ConsultaIndice(); }
    QString DevolveIdentidade() const override { return {}; }
    QString Salvaguarda(const QString &n) const override { return DialectoSqlite().Salvaguarda(n); }
    QString LibertaSalvaguarda(const QString &n) const override { return DialectoSqlite().LibertaSalvaguarda(n); }
    QString RepoeSalvaguarda(const QString &n) const override { return DialectoSqlite().RepoeSalvaguarda(n); }
};
