#pragma once

#include <QString>
#include <QStringList>

#include <map>

class Ligacao;

// The target's rows as text, each table's sorted: the values that another
// conversion of the same rows must give again. Always left out: the row's
// identity, its date and time of writing and its GUID.
using Fotografia = std::map<QString, QStringList>;

struct OpcoesFotografia {
    // Every table of the target but the program's own record of conversions,
    // of the rows asked to convert again and of the work to do again;
    // otherwise the movement tables.
    bool todasAsTabelas = false;
    // Left out too, for a run again with the delete option: the numbers the
    // target itself gives (suppliers' and other creditors' documents, and the
    // opening documents, take the next number of their type, which a second
    // run has moved on; an opening supplier document repeats it in NumeroFor;
    // the allocations name them), and the prices a stock exit copies from the
    // product (they are the prices the product has when the line is posted,
    // which the first run's later entries have changed).
    bool renumerado = true;
};

Fotografia Fotografa(Ligacao &destino, const OpcoesFotografia &opcoes = {});

// The lines of a that b lacks (both sorted), each as often as it is missing.
QStringList Diferenca(const QStringList &a, const QStringList &b);

// The first lines, for a failure's message.
QString Amostra(const QStringList &linhas);
