#include "movements/SeccoesMovimentos.h"

#include "common/CamposOrigem.h"
#include "common/ChaveTipoMovOrigem.h"
#include "common/Definicoes.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "movements/PassosComuns.h"
#include "movements/PassosProdutos.h"
#include "movements/SeccaoMovimentos.h"
#include "posting/LancaMovProduto.h"

namespace {

const QString TabelaOrigem = QStringLiteral("ZdPr03");

// How a line no pass took is posted: a supplier's as a stock entry, a
// client's (which wins over a supplier's) as a stock exit, each turned round
// by its return kind.
struct Acerto {
    QString cliFor, terceiro, codigoOrigem, tipo, afectaStk;
};

// Nothing when the party's code is too long for the line's column (named in
// the report).
std::optional<Acerto> DecideAcerto(Ligacao &destino, const QString &clie, const QString &forn,
                                   const LinhaProdutoOrigem &linha)
{
    const QString onde = LinhaStaging(TabelaOrigem, linha.numRegisto);
    auto terceiro = [&](const QString &codigo, int16_t &largura) {
        return CodigoTerceiroColuna(destino, QStringLiteral("MovProduto"), QStringLiteral("Terceiro"), codigo, largura,
                                    onde);
    };
    Acerto a;
    // A client's line wins over a supplier's: only its code is taken.
    if (!clie.trimmed().isEmpty()) {
        const bool devolucao = linha.tipo == QLatin1String("D");
        const std::optional<QString> codigo = terceiro(clie, TamCodCliente);
        if (!codigo)
            return std::nullopt;
        a = {QStringLiteral("C"), *codigo, clie, devolucao ? QStringLiteral("AS-") : QStringLiteral("AS+"),
             devolucao ? QStringLiteral("S-") : QStringLiteral("S+")};
    } else if (!forn.trimmed().isEmpty()) {
        const bool devolucao = linha.tipo == QLatin1String("C");
        const std::optional<QString> codigo = terceiro(forn, TamCodFornece);
        if (!codigo)
            return std::nullopt;
        a = {QStringLiteral("F"), *codigo, forn, devolucao ? QStringLiteral("AE-") : QStringLiteral("AE+"),
             devolucao ? QStringLiteral("E-") : QStringLiteral("E+")};
    }
    return a;
}

Seguimento ConverteLinha(ContextoMovimentos &ctx, Registos &origem)
{
    auto texto = [&origem](const char *coluna) { return TextoOrigem(origem, QLatin1String(coluna)); };
    const LinhaProdutoOrigem linha = LeLinhaProduto(origem);
    if (FaltaDataLinha(linha))
        return Seguimento::Continua;

    // Filled to 8 by the posting.
    QString numero = linha.num1.trimmed();
    const QString data = ConverteData(linha.data.trimmed(), TabelaOrigem, linha.numRegisto);
    const QString ano = data.left(4);

    std::optional<Acerto> acerto = DecideAcerto(ctx.destino, texto("Clie"), texto("Forn"), linha);
    if (!acerto)
        return Seguimento::Continua;
    Acerto &a = *acerto;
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
