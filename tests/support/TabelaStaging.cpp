/*
 * Test helpers over a Ligacao. They build staging tables through the same DefinicaoTabelaStaging
 * and CriaTabela the copy uses, insert single committed rows with bound parameters, count every
 * row of an SQLite database, and add one movement type to the target's TabTipoMov.
 * InsereTipoMovTeste goes through InsereRegisto, so its row is committed too.
 */
#include "support/TabelaStaging.h"

#include "app/ConverteDbfParaSql.h"
#include "common/Montante.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

void CriaTabelaDaCopia(Ligacao &staging, const QString &nome, const std::vector<CampoCopia> &campos)
{
    std::vector<CampoDbf> dbf;
    dbf.reserve(campos.size());
    for (const CampoCopia &c : campos)
        dbf.push_back({QString::fromLatin1(c.nome), c.tipo, c.tamanho, c.tipo == 'N' ? c.decimais : 0});
    CriaTabela(staging, DefinicaoTabelaStaging(nome, dbf));
}

QVariant MontanteStaging(const QString &texto)
{
    // Text that Montante::DeTexto can't read falls back to a default-built Montante rather than a
    // null value.
    return Montante::DeTexto(texto).value_or(Montante()).ParaVariant();
}

int32_t InsereRegisto(Ligacao &l, const QString &tabela, const QStringList &colunas, const QVariantList &valores)
{
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << QStringLiteral("?");
    // There is one ? per column. For example, three columns give "insert into T (A,B,C) values
    // (?,?,?)", so the values must match the columns in count and order. The identity comes back
    // as int.
    const int32_t n =
        l.InsereDevolveIdentidade(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(tabela, colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                                  valores)
            .toInt();
    // Commits the single row on its own, so the caller has nothing pending after each insert.
    l.ConfirmaGrupo();
    return n;
}

long ContaLinhasDasTabelas(Ligacao &l)
{
    QStringList tabelas;
    {
        Registos r;
        // The names are gathered first, and this reader closes at the end of the block, before any
        // count query runs on the same connection.
        r.Abre(l, QStringLiteral("select name from sqlite_master where type = 'table'"));
        for (; !r.Fim(); r.MoveSeguinte())
            tabelas << r.Valor(0).toString();
    }
    long total = 0;
    for (const QString &t : tabelas) {
        Registos r;
        // The name is quoted, so a table named like an SQL keyword is still counted.
        r.Abre(l, QStringLiteral("select count(*) from \"") + t + QStringLiteral("\""));
        total += r.Valor(0).toLongLong();
    }
    return total;
}

void InsereTipoMovTeste(Ligacao &destino, const TipoMovimentoTeste &t)
{
    InsereRegisto(destino, QStringLiteral("TabTipoMov"),
                  {QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("UltNumero"),
                   QStringLiteral("Modulo"), QStringLiteral("AfectaStk"), QStringLiteral("AfectaCli"),
                   QStringLiteral("AfectaFor"), QStringLiteral("AfectaBan"), QStringLiteral("AfectaCaixa"),
                   QStringLiteral("AfectaIva"), QStringLiteral("Observa")},
                  {t.codigo, t.codigo, t.ultNumero, t.modulo, t.afectaStk, t.afectaCli, t.afectaFor, t.afectaBan,
                   t.afectaCaixa, t.afectaIva, t.observa});
}
