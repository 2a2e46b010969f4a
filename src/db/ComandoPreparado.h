#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class Ligacao;
class QSqlQuery;

// A statement prepared once and run many times with new values, for the
// copies of many rows. Its writes are grouped as those of Ligacao::Executa.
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
    Ligacao &ligacao_;
    QString sql_;
    bool escrita_;
    std::unique_ptr<QSqlQuery> consulta_;
};
