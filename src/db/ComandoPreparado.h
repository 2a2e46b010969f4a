#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class Ligacao;
class QSqlQuery;
struct sqlite3;
struct sqlite3_stmt;

// A statement prepared once and run many times with new values, for the
// copies of many rows. Its writes are grouped as those of Ligacao::Executa.
// Closing the connection releases it; it must not run afterwards.
class ComandoPreparado {
public:
    // Throws ErroBD when the statement cannot be prepared.
    ComandoPreparado(Ligacao &ligacao, const QString &sql);
    ~ComandoPreparado();
    ComandoPreparado(const ComandoPreparado &) = delete;
    ComandoPreparado &operator=(const ComandoPreparado &) = delete;

    // One run with these values, in the order of the statement's markers.
    void Executa(const std::vector<QVariant> &parametros);

private:
    friend class Ligacao;
    void Liberta();
    bool ExecutaSqlite(const std::vector<QVariant> &parametros);

    Ligacao *ligacao_;
    QString sql_;
    bool escrita_;
    std::unique_ptr<QSqlQuery> consulta_; // prepared on first need
    // On the embedded engine the statement runs on SQLite itself: binding
    // through Qt costs more per value than the insert.
    sqlite3 *sqlite_ = nullptr;
    sqlite3_stmt *instrucao_ = nullptr;
};
