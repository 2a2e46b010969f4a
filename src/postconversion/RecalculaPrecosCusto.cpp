// "3ª   Execução": the purchase price and unit cost of every stock entry with a
// price, the products' last prices, and the prices of the latest entry carried
// onto the exits that follow it.
#include "postconversion/ComandosPosConversao.h"

#include "common/AcessoDados.h"
#include "common/RelatorioComando.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/TextosErro.h"
#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "postconversion/PosConversao.h"

#include <exception>
#include <vector>

namespace {

// A data error of one MovProduto line ends the command, naming the line.
[[noreturn]] void ErroLinha(long numero, const QString &descricao, const QVariant &numRegisto, const char *coluna)
{
    throw ErroBD(numero, descricao + QStringLiteral("\nLinha de MovProduto com NumRegisto ") + Texto(numRegisto)
                             + QStringLiteral(" (") + QLatin1String(coluna) + QLatin1Char(')'));
}

Montante Exige(const QVariant &valor, const QVariant &numRegisto, const char *coluna)
{
    if (valor.isNull())
        ErroLinha(94, TextoNuloInvalido(), numRegisto, coluna);
    return Montante::DeVariant(valor);
}

struct Entrada {
    QVariant numRegisto, codigo, data;
    QString descricao, afectaStk;
    QVariant preco, quant, valorIliq, totalDesconto, valDespesa, pmCusto;
};

// Pass 1. Returns the entries skipped for a quantity of 0.
QStringList PrecosDasEntradas(Ligacao &ligacao, JanelaConversor &j)
{
    const QString entradaComPreco = ligacao.dialecto().ComColacao(QStringLiteral("substring(AfectaStk,1,1)"))
                                    + QStringLiteral("='E' and Preco>0");
    const int contagem = LeValorSQL(ligacao,
                                    QStringLiteral("Select Count(*) as MContador from MovProduto where ") + entradaComPreco,
                                    QStringLiteral("MContador"), true)
                             .toInt();
    j.DefineMaximoBarra(contagem + 1);
    j.DefineValorBarra(0);
    j.MostraEstadoFinal();

    // Read whole before the first update. Entries of one day and number in
    // the order of their type, then of their writing (the lines of one
    // document), not in that of their writing alone: a row converted again
    // writes its documents after the others, and must give the same prices.
    std::vector<Entrada> entradas;
    {
        Registos r;
        r.Abre(ligacao, QStringLiteral("Select NumRegisto, Codigo, Descricao, Preco, QuantNormal, ValorIliq, "
                                       "TotalDesconto, UPCompra, UPCusto, PMCusto, AfectaStk, Data, ValDespesa "
                                       "from MovProduto where ")
                            + entradaComPreco + QStringLiteral(" order by Data, Numero, Tipo, NumRegisto"));
        for (; !r.Fim(); r.MoveSeguinte())
            entradas.push_back({r.Valor(0), r.Valor(1), r.Valor(11), Texto(r.Valor(2)), Texto(r.Valor(10)), r.Valor(3),
                                r.Valor(4), r.Valor(5), r.Valor(6), r.Valor(12), r.Valor(9)});
    }

    ComandoPreparado ultimosPrecos(ligacao, QStringLiteral("Update Produtos set UltPrecoCompra=?, UltPrecoCusto=? "
                                                           "where Codigo=?"));
    ComandoPreparado comPMCusto(ligacao, QStringLiteral("Update MovProduto set UPCompra=?, UPCusto=?, PMCusto=? "
                                                        "where NumRegisto=?"));
    ComandoPreparado semPMCusto(ligacao, QStringLiteral("Update MovProduto set UPCompra=?, UPCusto=? where NumRegisto=?"));
    QStringList ignoradas;
    for (const Entrada &e : entradas) {
        j.AvancaBarra();
        QString legenda = QStringLiteral("Actualizando preços de Compra e Preços de Custo nas Fichas de Produtos "
                                         "(Passo 1/2)      (")
                          + QString::number(j.ValorBarra()) + QLatin1Char('/') + QString::number(j.MaximoBarra())
                          + QStringLiteral(")\r\n") + Texto(e.data) + QStringLiteral("   ->  ") + Texto(e.codigo)
                          + QStringLiteral("  ") + e.descricao;

        const Montante preco = Exige(e.preco, e.numRegisto, "Preco");
        const Montante quant = Exige(e.quant, e.numRegisto, "QuantNormal");
        const Montante valor = Exige(e.valorIliq, e.numRegisto, "ValorIliq");
        const Montante desconto = Exige(e.totalDesconto, e.numRegisto, "TotalDesconto");
        const Montante despesa = Exige(e.valDespesa, e.numRegisto, "ValDespesa");
        if (quant.EhZero()) {
            // No unit cost: the entry is left as it is and named.
            ignoradas << Texto(e.numRegisto);
            legenda += QStringLiteral("\r\nQuantidade 0: sem preço de custo, linha não actualizada (NumRegisto ")
                       + Texto(e.numRegisto) + QLatin1Char(')');
            EscreveRelatorio(QStringLiteral("Preços de custo: entrada com quantidade 0 não actualizada -> Produto ")
                             + Texto(e.codigo) + QStringLiteral(" Dt: ") + Texto(e.data) + QStringLiteral(" NumRegisto ")
                             + Texto(e.numRegisto));
        }
        j.DefineEstadoFinal(legenda);
        j.RepintaEstadoFinal();
        j.ProcessaEventos();
        if (quant.EhZero())
            continue;

        const auto custo = Montante::DeDoubleVerificado((valor - desconto + despesa).ParaDouble() / quant.ParaDouble());
        if (!custo)
            ErroLinha(6, TextoCapacidadeExcedida(), e.numRegisto, "QuantNormal");
        if (e.afectaStk == QLatin1String("E+") && preco > Montante())
            ultimosPrecos.Executa({preco.ParaVariant(), custo->ParaVariant(), e.codigo});
        // A positive average cost, or none, is kept.
        const bool semMedia = !e.pmCusto.isNull() && Montante::DeVariant(e.pmCusto) <= Montante();
        if (semMedia)
            comPMCusto.Executa({preco.ParaVariant(), custo->ParaVariant(), custo->ParaVariant(), e.numRegisto});
        else
            semPMCusto.Executa({preco.ParaVariant(), custo->ParaVariant(), e.numRegisto});
    }
    return ignoradas;
}

// Pass 2: each exit takes the prices of its product's latest "E+" before it.
void PrecosDasSaidas(Ligacao &ligacao, JanelaConversor &j)
{
    const int contagem = LeValorSQL(ligacao, QStringLiteral("Select Count(*) as MContador from MovProduto"),
                                    QStringLiteral("MContador"), true)
                             .toInt();
    j.DefineMaximoBarra(contagem + 1);
    j.DefineValorBarra(0);

    ComandoPreparado gravaSaida(ligacao, QStringLiteral("Update MovProduto set UPCompra=?, UPCusto=?, PMCusto=? "
                                                        "where NumRegisto=?"));
    // A product's rows of one day as pass 1 orders them: by document, not by
    // when they were written.
    Registos r;
    r.Abre(ligacao, QStringLiteral("Select NumRegisto, Codigo, Descricao, UPCompra, UPCusto, PMCusto, AfectaStk "
                                   "from MovProduto order by Codigo, Data, Numero, Tipo, NumRegisto"));
    QString lembrado;
    bool primeiro = true;
    Montante compra, custo, media;
    for (; !r.Fim(); r.MoveSeguinte()) {
        j.AvancaBarra();
        const QVariant numRegisto = r.Valor(0);
        const QString codigo = Texto(r.Valor(1));
        if (primeiro || codigo != lembrado) {
            primeiro = false;
            lembrado = codigo;
            j.DefineEstadoFinal(QStringLiteral("Act. Movimentos de Vendas com preços de Compra / Custo  (Passo 2/2)\r\n")
                                + codigo + QStringLiteral(" // ") + Texto(r.Valor(2)));
            j.RepintaEstadoFinal();
            j.ProcessaEventos();
            compra = custo = media = Montante();
        }
        const QString afecta = Texto(r.Valor(6));
        if (afecta == QLatin1String("E+")) {
            compra = Exige(r.Valor(3), numRegisto, "UPCompra");
            custo = Exige(r.Valor(4), numRegisto, "UPCusto");
            media = Exige(r.Valor(5), numRegisto, "PMCusto");
        } else if (afecta.startsWith(QLatin1Char('S'))) {
            const QVariant c = r.Valor(3), u = r.Valor(4), m = r.Valor(5);
            // Written only where something changes.
            if (c.isNull() || u.isNull() || m.isNull() || Montante::DeVariant(c) != compra
                || Montante::DeVariant(u) != custo || Montante::DeVariant(m) != media)
                gravaSaida.Executa({compra.ParaVariant(), custo.ParaVariant(), media.ParaVariant(), numRegisto});
        }
    }
}

} // namespace

void RecalculaPrecosCusto()
{
    // It writes the report as it goes (the entries it leaves as they are).
    const QString comando = QStringLiteral("Passo 5, 3ª Execução");
    const RelatorioComando relatorio(
        comando, FicheiroRelatorio::Cabecalho::AoComecar,
        QStringLiteral("Passo 5: 3ª Execução, Recalcular Preços de Custo nos Movimentos de Produtos"));
    JanelaConversor &j = frmConversor();
    // The label speaks of this run only, whatever an earlier one left there.
    j.DefineEstadoFinal(QString());
    // One connection: the entries are read whole before they are updated.
    Ligacao ligacao;
    if (!AbreDestino(ligacao, 120, 60))
        return;
    bool espera = false;
    try {
        if (!ExigeLinhasConcluidas(ligacao, comando, QStringLiteral("PRECOSCUSTO"))) {
            ligacao.Fecha();
            return;
        }
        j.DefineEstado(QStringLiteral("Actualizando preços de Compra nas Fichas (Passo 1/2)"));
        j.ProcessaEventos();
        j.CursorEspera(true);
        espera = true;

        const QStringList ignoradas = PrecosDasEntradas(ligacao, j);
        PrecosDasSaidas(ligacao, j);
        TrabalhoConcluido(ligacao, TrabalhoFora::PrecosCusto);

        QString fim = QStringLiteral("FIM de Calculo de preços");
        if (!ignoradas.isEmpty()) {
            const int mostradas = 10;
            fim += QStringLiteral("\r\n")
                   + (ignoradas.size() == 1
                          ? QStringLiteral("1 entrada com quantidade 0 sem preço de custo, não actualizada (NumRegisto ")
                          : QString::number(ignoradas.size())
                                + QStringLiteral(" entradas com quantidade 0 sem preço de custo, não actualizadas "
                                                 "(NumRegisto "))
                   + QStringList(ignoradas.mid(0, mostradas)).join(QStringLiteral(", "))
                   + (ignoradas.size() > mostradas ? QStringLiteral(", ...") : QString()) + QLatin1Char(')');
        }
        j.DefineEstadoFinal(fim);
        j.RepintaEstadoFinal();
        j.ProcessaEventos();
        j.CursorEspera(false);
        espera = false;
        ligacao.Fecha();
    } catch (const std::exception &e) {
        // What was updated before the error stays.
        if (espera)
            j.CursorEspera(false);
        ligacao.Fecha();
        TerminaComErro(e);
    }
}
