#pragma once

#include "db/Dialecto.h"

// The SQL Server dialect over SQLite's ODBC driver: the tests reach the ODBC
// path that way. Only the catalogue, which SQLite keeps in its own way, and
// the identity read in the insert's batch, which SQLite's driver cannot
// return, are asked of SQLite.
class DialectoOdbcTeste : public DialectoSqlServer {
public:
    QString ConsultaChavePrimaria() const override { return DialectoSqlite().ConsultaChavePrimaria(); }
    QString ConsultaColunaIdentidade() const override { return DialectoSqlite().ConsultaColunaIdentidade(); }
    QString ConsultaIndice() const override { return DialectoSqlite().ConsultaIndice(); }
    QString DevolveIdentidade() const override { return {}; }
};
