#include "balances/SeccaoSaldos.h"

#include "common/AcessoDados.h"
#include "common/DefinicaoGeral.h"
#include "common/ErroLinha.h"
#include "common/Definicoes.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/CodigosRecodificados.h"
#include "exactlyonce/RegistosConvertidos.h"
#include "posting/LancaSaldoInicialProduto.h"

namespace {

// The price decimals; a setting that is no whole number is a data error.
int32_t CasasDecimaisPreco(Ligacao &destino)
{
    return InteiroDaDefinicao(LeValorSQL(destino, QStringLiteral("Select CasaDecPreco from ParamGeral"),
                                         QStringLiteral("CasaDecPreco"), false),
                              QStringLiteral("CasaDecPreco"),
                              QStringLiteral("um número inteiro, as casas decimais dos preços"));
}

// "1" is warehouse 001; a code of three characters or more stays as it is.
QString CodigoArmazem(const QVariant &depa)
{
    int16_t largura = 3;
    QString enche = QStringLiteral("0");
    return PreencheTexto(ValorOuDefeito(depa, false, QVariant(QStringLiteral("001"))).toString(), largura, enche, true);
}

} // namespace

// One opening-stock line per warehouse whose latest year's quantity is
// positive, at the product's average cost rounded to the price decimals.
void SaldosProdutos(ContextoSaldos &ctx)
{
    const int32_t casasPreco = CasasDecimaisPreco(ctx.destino);
    if (!LeAnoCalculo(ctx))
        return;
    const QString tabelaSaldos = QStringLiteral("ZdPr02");
    if (!IniciaSaldos(ctx, QStringLiteral("Eliminando Registos na Tabela Mov. de Produtos..."), tabelaSaldos))
        return;
    PreparaBarra(ctx, QStringLiteral("ZdPr01"));
    const QString colunaTipo = QStringLiteral("TipoSIPro");
    LeDefinicaoTipo(ctx, colunaTipo);

    // In order of warehouse, so that the numbering is the same on every run.
    const QString consultaArmazens = QStringLiteral("Select distinct Depa from ZdPr02 where Codi=? order by Depa");
    const int tamanhoCodigo = ctx.destino.TamanhoTexto(QStringLiteral("Produtos"), QStringLiteral("Codigo"));
    Registos mestre;
    AbreMestre(ctx, mestre, QStringLiteral("ZdPr01"));
    for (; !mestre.Fim(); mestre.MoveSeguinte()) {
        AvancaEntidade();
        // A stock or cost out of the money range leaves its product named, not the run ended.
        ConverteLinhaOuRelata(QStringLiteral("ZdPr01"), mestre.Valor(QStringLiteral("NumRegisto")).toLongLong(), [&] {
            const QVariant codi = mestre.Valor(QStringLiteral("Codi"));
            const std::optional<QString> cabe =
                CodigoMestre(QString(), codi, TamCodProduto, tamanhoCodigo, ctx.destino.Pagina());
            // A code too long for the target is no product of it.
            const QString feito = cabe.value_or(QString());
            QString codigo = cabe ? CodigoProdutoActual(ctx.destino, feito) : feito;
            const QString nome = cabe ? QStringLiteral("Produto ") + codigo
                                      : NomeCodigoLongo(QStringLiteral("Produto "), QString(), codi, tamanhoCodigo);
            const bool existe = cabe && ExisteCodigo(ctx.destino, QStringLiteral("Produtos"), codigo);
            const Montante custo = Arredonda(Montante::DeVariant(mestre.Valor(QStringLiteral("CMed"))), casasPreco, 1);

            Registos armazens;
            armazens.Abre(ctx.staging, consultaArmazens, Registos::Modo::Leitura, {codi});
            for (; !armazens.Fim(); armazens.MoveSeguinte()) {
                const QVariant depa = armazens.Valor(0);
                const std::optional<SaldoAnual> saldo = LeSaldoAnual(ctx, tabelaSaldos, codi, depa);
                if (!existe) {
                    // Said once, at its first stock to open.
                    if (saldo && saldo->saldo > Montante()) {
                        RelataEntidadeEmFalta(nome, tabelaSaldos, saldo->numRegisto);
                        break;
                    }
                    continue;
                }
                MostraEstado(QStringLiteral("Saldo Inicial de Produtos -> ") + codi.toString());
                // A stock that is not positive opens nothing, whatever earlier years held.
                if (!saldo || saldo->saldo <= Montante())
                    continue;
                std::optional<TipoAbertura> tipo = LeTipoAbertura(ctx, colunaTipo);
                if (!tipo)
                    continue;
                const QString armazem = CodigoArmazem(depa);
                // An earlier version's key holds the code as made, before any recoding.
                NumeraAbertura(ctx, *tipo, QStringLiteral("MovProduto"), tabelaSaldos,
                               {codi.toString(), depa.toString()}, {feito, armazem});
                if (!SerieNumeraSaldo(ctx, *tipo, QStringLiteral("MovProduto"), tabelaSaldos, saldo->numRegisto))
                    continue;
                LancaUnidade(ctx, tabelaSaldos, saldo->numRegisto, *tipo, [&] {
                    LancaSaldoInicialProduto(ctx.staging, ctx.destino, armazem, codigo, saldo->saldo, custo, tipo->codigo,
                                             tipo->numero, ctx.data, ctx.ano, tipo->afectaStk);
                });
            }
        }, false);
    }
    SeccaoConcluida();
}
