#pragma once

#include <QHash>
#include <QString>

#include <vector>

class Ligacao;

// unixODBC's trace of every ODBC call the process makes while it lives (the
// calls as the driver receives them): what a test reads of the statements'
// attributes and the parameters bound to them.
class TraceOdbc {
public:
    TraceOdbc(Ligacao &ligacao, const QString &ficheiro);
    ~TraceOdbc();
    TraceOdbc(const TraceOdbc &) = delete;
    TraceOdbc &operator=(const TraceOdbc &) = delete;
    void Para();

    // One call, with the fields of its entry ("Statement = 0x...").
    struct Chamada {
        QString funcao;    // without its W: SQLExecDirect, SQLBindParameter ...
        QString statement;
        QString atributo;
        QString valor;
        QString sql;
        QHash<QString, QString> campos; // every field of the entry, by name
    };
    // Stops the trace and reads it.
    std::vector<Chamada> Chamadas();

private:
    QString ficheiro_;
    void *hdbc_ = nullptr;
};
