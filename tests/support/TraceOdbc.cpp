/*
 * Turns on the driver manager's ODBC tracing for a Ligacao's write connection, and parses the
 * trace file into one Chamada per call entry. The constructor reaches the raw connection handle
 * through the Qt driver. Para switches tracing off once. Chamadas calls Para first, so the file is
 * complete before it is read, and the destructor stops the trace as well.
 */
#include "support/TraceOdbc.h"

#include "db/Ligacao.h"

#include <QFile>
#include <QSqlDriver>
#include <QTextStream>

#include <sql.h>
#include <sqlext.h>

TraceOdbc::TraceOdbc(Ligacao &ligacao, const QString &ficheiro) : ficheiro_(ficheiro)
{
    // The Qt ODBC driver's handle() holds the SQLHDBC as a QVariant, and its data is read as a
    // SQLHANDLE.
    hdbc_ = *static_cast<const SQLHANDLE *>(ligacao.BaseEscrita().driver()->handle().constData());
    // The path is encoded with the file system's encoding, because the driver manager opens the
    // file by that byte string.
    const QByteArray nome = QFile::encodeName(ficheiro);
    SQLSetConnectAttr(hdbc_, SQL_ATTR_TRACEFILE, const_cast<char *>(nome.constData()), SQL_NTS);
    SQLSetConnectAttr(hdbc_, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_ON), 0);
}

TraceOdbc::~TraceOdbc()
{
    Para();
}

void TraceOdbc::Para()
{
    if (hdbc_)
        SQLSetConnectAttr(hdbc_, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);
    // Cleared so that later calls to Para, from Chamadas or the destructor, do nothing.
    hdbc_ = nullptr;
}

std::vector<TraceOdbc::Chamada> TraceOdbc::Chamadas()
{
    Para();
    std::vector<Chamada> r;
    QFile f(ficheiro_);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return r;
    QTextStream in(&f);
    QString funcao;
    bool entrada = false;
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        if (linha.startsWith(QLatin1String("[ODBC]"))) {
            // [ODBC][pid][time][SQLExecute.c][187]
            const QStringList partes = linha.split(QLatin1Char(']'));
            // For "[ODBC][pid][time][SQLExecDirectW.c][187]" the fourth piece is
            // "[SQLExecDirectW.c". That gives SQLExecDirectW, which is chopped below to
            // SQLExecDirect.
            funcao = partes.size() > 3 ? partes[3].mid(1).section(QLatin1Char('.'), 0, 0) : QString();
            if (funcao.endsWith(QLatin1Char('W')))
                funcao.chop(1);
            // A header line starts a new block. Its fields count only after an "Entry:" line, so
            // the fields of blocks without one are ignored.
            entrada = false;
            continue;
        }
        const QString t = linha.trimmed();
        if (t == QLatin1String("Entry:")) {
            entrada = true;
            r.push_back({funcao, {}, {}, {}, {}, {}});
            continue;
        }
        if (!entrada)
            continue;
        // Fields read "Name = value". A line without " = ", or one starting with it, is skipped.
        // For example, "Statement = 0x1a2b" gives the name Statement and the value 0x1a2b.
        const qsizetype igual = t.indexOf(QLatin1String(" = "));
        if (igual <= 0)
            continue;
        const QString nome = t.left(igual);
        const QString valor = t.mid(igual + 3);
        Chamada &c = r.back();
        // If a name repeats within one entry, campos keeps its last value.
        c.campos.insert(nome, valor);
        if (nome == QLatin1String("Statement"))
            c.statement = valor;
        else if (nome == QLatin1String("Attribute"))
            c.atributo = valor;
        else if (nome == QLatin1String("Value"))
            c.valor = valor;
        else if (nome == QLatin1String("SQL"))
            c.sql = valor;
    }
    return r;
}
