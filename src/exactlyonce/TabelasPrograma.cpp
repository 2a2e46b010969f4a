/*
 * Creates or upgrades the program's own tables in the target database. PreparaRegistosConvertidos
 * first has each related module prepare its table. It then creates RegistosConvertidos from
 * Definicao when the table is missing, or, when it exists without the Copia column, adds that
 * column and the index that uses it.
 */
#include "exactlyonce/TabelasPrograma.h"

#include "db/Dialecto.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/ConverterDeNovo.h"
#include "exactlyonce/DatasPrecosProdutos.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/NumerosConvertidos.h"
#include "exactlyonce/SeriesConvertidas.h"
#include "exactlyonce/TrabalhosForaConversao.h"

#include <QSqlRecord>

namespace {

const QString NomeTabela = QStringLiteral("RegistosConvertidos");

DefinicaoTabela Definicao()
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Seccao"), T::Texto, 40, false, true, {}},
        {QStringLiteral("TabelaOrigem"), T::Texto, 40, false, true, {}},
        {QStringLiteral("NumRegistoOrigem"), T::Inteiro, 0, false, true, {}},
        {QStringLiteral("TabelaDestino"), T::Texto, 40, false, true, {}},
        {QStringLiteral("NumRegistoDestino"), T::Inteiro, 0, false, true, {}},
        {QStringLiteral("Copia"), T::Texto, 38, false, false, {}},
    };
    // The second index is also built on its own when an older table gains Copia, so its place in
    // this list matters.
    t.indices = {
        {QStringLiteral("IX_RegistosConvertidos_Seccao"), {QStringLiteral("Seccao"), QStringLiteral("TabelaDestino")}},
        // The mend reads the staging rows recorded of one table of one copy.
        {QStringLiteral("IX_RegistosConvertidos_Origem"),
         {QStringLiteral("TabelaOrigem"), QStringLiteral("Copia"), QStringLiteral("NumRegistoOrigem")}},
    };
    return t;
}

bool TemColuna(Ligacao &ligacao, const QString &tabela, const QString &coluna)
{
    // The columns as the driver reports them on the writing connection.
    return ligacao.BaseEscrita().record(tabela).contains(coluna);
}

} // namespace

void PreparaRegistosConvertidos(Ligacao &destino)
{
    PreparaSeriesConvertidas(destino);
    PreparaLinhasPorConverter(destino);
    PreparaNumerosConvertidos(destino);
    PreparaDatasPrecosProdutos(destino);
    PreparaTrabalhosForaConversao(destino);
    if (!destino.ExisteTabela(NomeTabela)) {
        // A new table already has every column and index, so the upgrade below is skipped.
        EmTransaccao(destino, [&] { CriaTabela(destino, Definicao()); });
        return;
    }
    // A table written before staging copies had an identity.
    if (!TemColuna(destino, NomeTabela, QStringLiteral("Copia"))) {
        const DefinicaoTabela t = Definicao();
        const DefinicaoColuna *copia = t.Coluna(QStringLiteral("Copia"));
        const Dialecto &d = destino.dialecto();
        EmTransaccao(destino, [&] {
            // Added as nullable, so rows written earlier keep a null Copia, which
            // SeccoesDeOutraCopia counts as another copy's.
            destino.Executa(QStringLiteral("alter table ") + NomeTabela + QStringLiteral(" add ")
                            + d.Identificador(copia->nome) + QLatin1Char(' ') + d.TipoTexto(copia->nome, copia->tamanho)
                            + QStringLiteral(" NULL"));
            // The index on TabelaOrigem, Copia and NumRegistoOrigem, built in the same transaction
            // as the column it names.
            destino.Executa(d.CriaIndice(t.indices.at(1).nome, NomeTabela, t.indices.at(1).colunas));
        });
    }
}
