/*
 * Keeps one row in the staging table IdentidadeCopia: a generated copy identity, its date and a
 * Completa flag of 'S' or 'N'. RegistaNovaCopia writes a fresh, incomplete identity, and
 * MarcaCopiaCompleta sets the flag. IdentidadeCopia reads the identity. When there is none, it
 * writes a complete one and stamps it onto the target's RegistosConvertidos rows that have no
 * copy. CopiaCompleta and ExigeCopiaCompleta read the flag to let a conversion section start or to
 * refuse it.
 */
#include "exactlyonce/CopiaStaging.h"

#include "common/AcessoDados.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/AvisosExecucao.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/TabelasPrograma.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

namespace {

const QString TabelaCopia = QStringLiteral("IdentidadeCopia");
const QString ColunaCompleta = QStringLiteral("Completa");

DefinicaoTabela DefinicaoCopia()
{
    DefinicaoTabela t;
    t.nome = TabelaCopia;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("Copia"), T::Texto, 38, false, true, {}},
        {QStringLiteral("DataCopia"), T::DataHora, 0, false, false, {}},
        {ColunaCompleta, T::Texto, 1, false, false, {}},
    };
    return t;
}

bool TemColunaCompleta(Ligacao &staging)
{
    // Read from the driver's column list, so a table without the column is told apart.
    return staging.BaseEscrita().record(TabelaCopia).contains(ColunaCompleta);
}

QString CriaIdentidade(Ligacao &staging, bool completa)
{
    const QString copia = ObtemGUID();
    // Creating the table, adding the missing column and writing the new row form one transaction,
    // so a failure leaves the previous identity in place.
    EmTransaccao(staging, [&] {
        if (!staging.ExisteTabela(TabelaCopia)) {
            CriaTabela(staging, DefinicaoCopia());
        } else if (!TemColunaCompleta(staging)) {
            const Dialecto &d = staging.dialecto();
            staging.Executa(QStringLiteral("alter table ") + TabelaCopia + QStringLiteral(" add ")
                            + d.Identificador(ColunaCompleta) + QLatin1Char(' ') + d.TipoTexto(ColunaCompleta, 1)
                            + QStringLiteral(" NULL"));
        }
        // Cleared first, so afterwards the table holds just the row written below.
        staging.Executa(QStringLiteral("delete from ") + TabelaCopia);
        staging.Executa(QStringLiteral("insert into ") + TabelaCopia
                            + QStringLiteral(" (Copia, DataCopia, Completa) values (?, ?, ?)"),
                        {copia, DataHoraActual(staging), completa ? QStringLiteral("S") : QStringLiteral("N")});
    });
    return copia;
}

} // namespace

QString IdentidadeCopia(Ligacao &staging, Ligacao &destino)
{
    if (staging.ExisteTabela(TabelaCopia)) {
        const QString copia =
            LeValorSQL(staging, QStringLiteral("select Copia from ") + TabelaCopia, QStringLiteral("Copia"), false).toString();
        // A blank identity counts as none and is replaced.
        if (!copia.trimmed().isEmpty())
            return copia;
    }
    const QString copia = CriaIdentidade(staging, true);
    PreparaRegistosConvertidos(destino);
    // Target rows recorded with no copy are taken as made from this copy.
    destino.Executa(QStringLiteral("update RegistosConvertidos set Copia = ? where Copia is null"), {copia});
    return copia;
}

QString LeIdentidadeCopia(Ligacao &staging)
{
    if (!staging.ExisteTabela(TabelaCopia))
        return {};
    return LeValorSQL(staging, QStringLiteral("select Copia from ") + TabelaCopia, QStringLiteral("Copia"), false)
        .toString()
        .trimmed();
}

void RegistaNovaCopia(Ligacao &staging)
{
    CriaIdentidade(staging, false);
}

void MarcaCopiaCompleta(Ligacao &staging)
{
    EmTransaccao(staging, [&] {
        staging.Executa(QStringLiteral("update ") + TabelaCopia + QStringLiteral(" set Completa = 'S'"));
    });
}

bool CopiaCompleta(Ligacao &staging)
{
    if (!staging.ExisteTabela(TabelaCopia)) {
        // With no identity table, the copy counts as whole if there is any table at all, and as
        // not whole in an empty database.
        const QStringList tabelas = staging.BaseEscrita().tables(QSql::Tables);
        // SQLite lists its own sequence table among them.
        return std::any_of(tabelas.begin(), tabelas.end(),
                           [](const QString &t) { return !t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); });
    }
    // Without the Completa column, the copy counts as whole.
    if (!TemColunaCompleta(staging))
        return true;
    // Only 'S' counts as whole; 'N' or a Null flag does not.
    return LeValorSQL(staging, QStringLiteral("select Completa from ") + TabelaCopia, ColunaCompleta, false).toString()
           == QLatin1String("S");
}

bool ExigeCopiaCompleta(Ligacao &staging, const QString &chave)
{
    // A staging database that did not open is said so by its connection.
    if (!staging.EstaAberta() || CopiaCompleta(staging))
        return true;
    // The message here names no database.
    RecusaLinha(chave, TextoCopiaIncompleta());
    return false;
}

QString TextoCopiaIncompleta(const QString &baseDados)
{
    // Given "stg", the text reads "... intermédia "stg" não terminou ..."; with no name, the
    // quoted part is left out.
    return QStringLiteral("A cópia dos ficheiros DBF para a base de dados intermédia")
           + (baseDados.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(baseDados))
           + QStringLiteral(" não terminou; faça de novo a cópia (\"Converter de DBF para SQL\", no Passo 2) antes de "
                            "converter.");
}
