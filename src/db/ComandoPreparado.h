#pragma once

#include "db/CapturaSql.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <source_location>
#include <vector>

class Ligacao;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// A statement prepared once and run many times with new values, for the
// copies of many rows and the per-row look-ups. Its writes are grouped as
// those of Ligacao::Executa. Closing the connection releases it; it must not
// run afterwards.
class ComandoPreparado {
public:
    // An insert may return the identity value of the row it wrote.
    enum class Devolve { Nada, Identidade };

    // Throws ErroBD when the statement cannot be prepared.
    ComandoPreparado(Ligacao &ligacao, const QString &sql, Devolve devolve = Devolve::Nada,
                     const std::source_location &origem = std::source_location::current());
    ~ComandoPreparado();
    ComandoPreparado(const ComandoPreparado &) = delete;
    ComandoPreparado &operator=(const ComandoPreparado &) = delete;

    // One run with these values, in the order of the statement's markers; the
    // rows it changed (-1 when the engine does not say).
    int Executa(const std::vector<QVariant> &parametros);
    // One run of an insert made with Devolve::Identidade: the new row's identity.
    QVariant ExecutaDevolveIdentidade(const std::vector<QVariant> &parametros);

    // Rows of a copy. On SQL Server they travel together, one parameter array
    // of up to LinhasPorLote rows per round trip, each array a unit of the
    // connection's group (inside the caller's unit or transaction, a unit of
    // it); on SQLite each runs at once. EnviaLinhas sends what is still held,
    // and must end the copy. An error leaves every row before the failing one
    // written and names the failing one's fault; a lock waits as for any
    // statement. Leaving through an error, the destructor sends the rows
    // held, ignoring a second error.
    static constexpr std::size_t LinhasPorLote = 500;
    void AdicionaLinha(const std::vector<QVariant> &parametros);
    void EnviaLinhas();

    // A query run with these values; its rows, read in full before it returns
    // (values as a read-only Registos gives them), so that no cursor stays
    // open on the connection. It runs on the writing connection, so it sees
    // the command's own pending writes and leaves their group open.
    std::vector<std::vector<QVariant>> Consulta(const std::vector<QVariant> &parametros);

private:
    friend class Ligacao;
    void Liberta();
    void VerificaAberto() const;
    bool ExecutaSqlite(const std::vector<QVariant> &parametros);
    bool LigaSqlite(const std::vector<QVariant> &parametros);
    void PreparaQt();
    void ExecutaQt(const std::vector<QVariant> &parametros);
    void EnviaSemErro();
    // The rows as one parameter array; false when they must go one by one
    // (the array failed and was undone, or cannot be bound).
    bool EnviaLote(const std::vector<std::vector<QVariant>> &linhas);

    Ligacao *ligacao_;
    CapturaSql::Texto texto_;
    bool escrita_ = false;
    std::unique_ptr<QSqlQuery> consulta_; // prepared on first need
    // On the embedded engine the statement runs on SQLite itself: binding
    // through Qt costs more per value than the insert.
    sqlite3 *sqlite_ = nullptr;
    sqlite3_stmt *instrucao_ = nullptr;
    std::vector<std::vector<QVariant>> pendentes_;
};
