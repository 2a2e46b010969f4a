#include "exactlyonce/DatasPrecosProdutos.h"

#include "db/ComandoPreparado.h"
#include "db/Esquema.h"
#include "db/Ligacao.h"
#include "exactlyonce/EmTransaccao.h"

namespace {

const QString NomeTabela = QStringLiteral("DatasPrecosProdutos");

} // namespace

void PreparaDatasPrecosProdutos(Ligacao &destino)
{
    DefinicaoTabela t;
    t.nome = NomeTabela;
    using T = DefinicaoColuna::Tipo;
    t.colunas = {
        {QStringLiteral("NumRegisto"), T::Identidade, 0, true, true, {}},
        {QStringLiteral("Codigo"), T::Texto, 60, false, true, {}},
        {QStringLiteral("Data"), T::Texto, 10, false, true, {}},
        {QStringLiteral("Abertura"), T::Inteiro, 0, false, true, {}},
    };
    t.indices = {{QStringLiteral("IX_DatasPrecosProdutos_Codigo"), {QStringLiteral("Codigo")}}};
    CriaTabelaEmFalta(destino, t);
}

bool RegistaDataPrecos(Ligacao &destino, const QString &codigo, const QString &data, bool abertura)
{
    const auto linhas =
        destino.Preparado(QStringLiteral("select Data, Abertura from DatasPrecosProdutos where Codigo=?")).Consulta({codigo});
    if (!linhas.empty()) {
        const QString dataAntes = linhas.front().at(0).toString();
        const bool aberturaAntes = linhas.front().at(1).toInt() != 0;
        if (data < dataAntes || (data == dataAntes && aberturaAntes && !abertura))
            return false;
        destino.Preparado(QStringLiteral("update DatasPrecosProdutos set Data=?, Abertura=? where Codigo=?"))
            .Executa({data, abertura ? 1 : 0, codigo});
    } else {
        destino.Preparado(QStringLiteral("insert into DatasPrecosProdutos (Codigo, Data, Abertura) values (?, ?, ?)"))
            .Executa({codigo, data, abertura ? 1 : 0});
    }
    return true;
}
