#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Ligacao;
class Registos;

// What became of each staging row of one table after a conversion: converted,
// named by a line of the report, left out by its section's own rule, or lost
// (none of these: lost unseen). "perdidas" names the lost rows.
struct Reconciliacao {
    int total = 0, convertidas = 0, nomeadas = 0, deixadas = 0;
    QStringList perdidas;
};

// A staging movement table: the rows its section never reads (an SQL
// condition on the staging table), and the report lines that can name a row
// it read and left unconverted (any one of them present names the row).
struct RegraMovimentos {
    QString tabela;
    QString deixadas;
    std::function<QStringList(Registos &linha)> linhasRelatorio;
};

Reconciliacao ReconciliaMovimentos(Ligacao &staging, const RegraMovimentos &regra, const QString &relatorio);

// A yearly balance file: each entity (code, and warehouse for products) whose
// latest year's balance is not zero (positive, for stock) must have its
// opening document (the conversion recorded what the row produced, and the
// target holds it), or be named by the report, or be left out by rule (no such
// entity in the source's master file).
struct RegraSaldos {
    QString saldos, mestre;
    bool porArmazem = false;
    // Another report line that names an entity (the cash boxes say theirs).
    std::function<QString(const QString &codi)> outraLinha;
};

Reconciliacao ReconciliaSaldos(Ligacao &staging, Ligacao &destino, const RegraSaldos &regra, const QString &relatorio);

// Helpers for the report lines the sections write.
QString Numero8(const QString &numero);
QString DataIso(const QString &ddmmaaaa);

// The staging movement tables whose sections the conversion has, with the
// report lines each section writes for a row it leaves unconverted.
std::vector<RegraMovimentos> RegrasMovimentos();
// The six yearly balance files.
std::vector<RegraSaldos> RegrasSaldos();
