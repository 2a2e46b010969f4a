#pragma once

#include "db/Dialecto.h"

#include <QString>

// The SQL Server dialect over SQLite's ODBC driver: the tests reach the ODBC
// path that way. Only the catalogue, which SQLite keeps in its own way, the
// identity read in the insert's batch, which SQLite's driver cannot return,
// and the transaction statements, which SQLite writes its own way, are asked
// of SQLite; the question of the transaction's state goes to a function this
// dialect gives every SQLite connection the process opens from now on
// (SQLite has no statement for it).
class DialectoOdbcTeste : public DialectoSqlServer {
public:
    DialectoOdbcTeste();

    QString ConsultaChavePrimaria() const override { return DialectoSqlite().ConsultaChavePrimaria(); }
    QString ConsultaColunaIdentidade() const override { return DialectoSqlite().ConsultaColunaIdentidade(); }
    QString ConsultaTamanhosTexto() const override { return DialectoSqlite().ConsultaTamanhosTexto(); }
    QString ConsultaIndice() const override { return DialectoSqlite().ConsultaIndice(); }
    QString DevolveIdentidade() const override { return {}; }
    // Deferred, as SQL Server's BEGIN TRANSACTION, which takes no lock: a
    // lock is met by the statement that needs it, where the layer waits.
    QString IniciaTransaccao() const override { return QStringLiteral("BEGIN"); }
    QString ConfirmaTransaccao() const override { return DialectoSqlite().ConfirmaTransaccao(); }
    QString AnulaTransaccao() const override { return DialectoSqlite().AnulaTransaccao(); }
    QString Salvaguarda(const QString &n) const override { return DialectoSqlite().Salvaguarda(n); }
    QString LibertaSalvaguarda(const QString &n) const override { return DialectoSqlite().LibertaSalvaguarda(n); }
    QString RepoeSalvaguarda(const QString &n) const override { return DialectoSqlite().RepoeSalvaguarda(n); }
    QString ConsultaEstadoTransaccao() const override;
    // SQLite's driver takes its busy time-out from the connection string
    // (Timeout=), which plays the server's lock time-out, and reports
    // SQLite's own codes; the tests' model of SQL Server gives SQL Server's.
    QString OpcoesSessao(int) const override { return {}; }
    bool ErroBloqueio(long numero) const override
    {
        return DialectoSqlite().ErroBloqueio(numero) || DialectoSqlServer::ErroBloqueio(numero);
    }
};

// The connection string to a SQLite file through the tests' driver that
// answers errors in SQL Server's diagnostic records (support/odbc), with
// SQLite's driver options after it.
QString CadeiaComoSqlServer(const QString &ficheiro, const QString &opcoes = QString());
