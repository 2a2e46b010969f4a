#pragma once

#include <QString>
#include <QStringList>

#include <map>

class Ligacao;

// Every row of the target's movement tables, as text, sorted: the values
// that a second conversion of the same rows must give again. Left out: the
// row's identity and date and time of writing, the GUIDs, the numbers the target
// itself gives (suppliers' and other creditors' documents, and the opening
// documents, take the next number of their type, which a second run has
// moved on; an opening supplier document repeats it in NumeroFor), and the prices a stock exit copies from the product (they are
// the prices the product has when the line is posted, which the first run's
// later entries have changed).
using Fotografia = std::map<QString, QStringList>;

Fotografia Fotografa(Ligacao &destino);

// The lines of a that b lacks (both sorted), each as often as it is missing.
QStringList Diferenca(const QStringList &a, const QStringList &b);

// The first lines, for a failure's message.
QString Amostra(const QStringList &linhas);
