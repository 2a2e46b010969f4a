#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Definicoes.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "movements/PassosComuns.h"
#include "movements/PassosProdutos.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"
#include "posting/RegistosConvertidos.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdPr03");

// How a line no pass took is posted: a supplier's as a stock entry, a
// client's (which wins over a supplier's) as a stock exit, each turned round
// by its return kind.
struct Acerto {
    QString cliFor, terceiro, codigoOrigem, tipo, afectaStk;
};

Acerto DecideAcerto(const QString &clie, const QString &forn, const QString &tipoOrigem)
{
    Acerto a;
    if (!forn.trimmed().isEmpty()) {
        const bool devolucao = tipoOrigem == QLatin1String("C");
        a = {QStringLiteral("F"), CodigoTerceiro(forn, TamCodFornece), forn,
             devolucao ? QStringLiteral("AE-") : QStringLiteral("AE+"),
             devolucao ? QStringLiteral("E-") : QStringLiteral("E+")};
    }
    if (!clie.trimmed().isEmpty()) {
        const bool devolucao = tipoOrigem == QLatin1String("D");
        a = {QStringLiteral("C"), CodigoTerceiro(clie, TamCodCliente), clie,
             devolucao ? QStringLiteral("AS-") : QStringLiteral("AS+"),
             devolucao ? QStringLiteral("S-") : QStringLiteral("S+")};
    }
    return a;
}

Seguimento ConverteLinha(ContextoMovimentos &ctx, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const LinhaProdutoOrigem linha = LeLinhaProduto(origem);

    // Filled to 8 by the posting.
    QString numero = linha.num1.trimmed();
    // An empty date stays empty: the line is posted without one.
    const QString data = ConverteDataOuVazia(linha.data, TabelaOrigem, linha.numRegisto);
    const QString ano = TextoNaoNulo(data.left(4));

    Acerto a = DecideAcerto(texto("Clie"), texto("Forn"), linha.tipo);
    if (a.tipo.isEmpty() || a.cliFor.isEmpty()) {
        // The parentheses name the line, so that the consultant can find it.
        const QString onde = QStringLiteral(" (")
                             + ChaveTipoMovOrigem(QStringLiteral("P"), {linha.num3, linha.num2, linha.tipo})
                             + QStringLiteral(", ZdPr03 nº ") + QString::number(linha.numRegisto) + QLatin1Char(')');
        if (a.cliFor.isEmpty())
            EscreveRelatorio(QStringLiteral("CliFor   Vazio-> ") + linha.descricao + onde);
        if (a.tipo.isEmpty())
            EscreveRelatorio(QStringLiteral("Tipo Mov. não Encontrado-> ") + linha.descricao + onde);
        return Seguimento::Continua;
    }

    MostraEstadoProduto(a.tipo, data, numero, linha.descricao);
    const QString aplic = QStringLiteral("ST");
    const QString nenhum = QStringLiteral("NA");
    const QString vazio = QStringLiteral("");
    // The line, its mark and its type's series commit together.
    UnidadeConversao unidade(ctx.destino, &ctx.staging);
    LancaMovProduto(ctx.staging, ctx.destino, a.tipo, numero, data, ano, a.terceiro, a.cliFor, linha.num1, linha.num2,
                    linha.num3, linha.data, a.codigoOrigem, aplic, nenhum, nenhum, a.afectaStk, vazio, false, true,
                    true, linha.numRegisto);
    unidade.Confirma();
    return Seguimento::Continua;
}

} // namespace

void ConverteMovProdutosInconsistentes(ContextoMovimentos &ctx)
{
    // The delete option removes exactly what this section recorded: after a
    // new staging copy the rows it converted before are "N" again.
    SeccaoMovimentos s;
    s.passagens.push_back({TabelaOrigem, QStringLiteral(" Where Convertido='N' "),
                           QStringLiteral("Num1<>'' and Quan<>0 and Convertido='N'"), {}, ConverteLinha});
    ExecutaSeccaoMovimentos(ctx, s);
}
