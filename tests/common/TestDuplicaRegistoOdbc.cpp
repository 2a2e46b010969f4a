// A row copied on the SQL Server path (a delivery-note line into
// HistoricoGuias): its money, read back as doubles, reaches the driver as
// the exact decimal(19,4) it holds, as all money does.
#include "common/AcessoDados.h"
#include "common/Montante.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "support/DialectoOdbcTeste.h"
#include "support/TraceOdbc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DuplicaRegistoOdbc, DinheiroCopiadoExacto)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    Ligacao l;
    l.AbreOdbc(QStringLiteral("DRIVER={SQLite3};Database=") + pasta.filePath(QStringLiteral("Docs.db"))
                   + QStringLiteral(";StepAPI=1;"),
               QString(), 10, std::make_unique<DialectoOdbcTeste>(), 30, {1252, false, false});
    for (const char *tabela : {"Origem", "Copia"})
        l.Executa(QStringLiteral("create table %1 (NumRegisto integer primary key autoincrement, Codigo varchar(10), "
                                 "Preco real, Quant real, Notas varchar(10))")
                      .arg(QLatin1String(tabela)));
    l.Executa(QStringLiteral("insert into Origem (Codigo, Preco, Quant) values (?, ?, ?)"),
              {QStringLiteral("A"), Montante::DeTexto(QStringLiteral("123456.7891"))->ParaVariant(),
               Montante::DeTexto(QStringLiteral("-0.0001"))->ParaVariant()});
    l.ConfirmaGrupo();

    TraceOdbc trace(l, pasta.filePath(QStringLiteral("copia.log")));
    // (SQLite's driver cannot return the new row's identity: the number it gives is none.)
    DuplicaRegisto(l, QStringLiteral("Origem"), 1, QString(), QStringLiteral("Copia"));
    l.ConfirmaGrupo();
    QStringList numeros;
    for (const auto &c : trace.Chamadas()) {
        if (c.funcao != QLatin1String("SQLBindParameter"))
            continue;
        const QString tipo = c.campos.value(QStringLiteral("SQL Type"));
        if (!tipo.endsWith(QLatin1String("VARCHAR")) && !tipo.endsWith(QLatin1String("SQL_INTEGER"))
            && !tipo.endsWith(QLatin1String("SQL_BIGINT")))
            numeros << tipo + QLatin1Char(' ') + c.campos.value(QStringLiteral("Col Def")) + QLatin1Char(',')
                           + c.campos.value(QStringLiteral("Scale"));
    }
    EXPECT_EQ(numeros.join(QLatin1Char(';')).toStdString(), "3 SQL_DECIMAL 19,4;3 SQL_DECIMAL 19,4");

    Registos r;
    r.Abre(l, QStringLiteral("select Codigo, Preco, Quant, Notas from Copia"));
    ASSERT_FALSE(r.Fim());
    EXPECT_EQ(r.Valor(0).toString(), QStringLiteral("A"));
    EXPECT_EQ(Montante::DeVariant(r.Valor(1)), *Montante::DeTexto(QStringLiteral("123456.7891")));
    EXPECT_EQ(Montante::DeVariant(r.Valor(2)), *Montante::DeTexto(QStringLiteral("-0.0001")));
    EXPECT_TRUE(r.Valor(3).isNull());
}

} // namespace
