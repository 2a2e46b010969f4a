// "2ª   Execução": every product's average cost, and on each of its movement
// lines the average cost at that line, with the "AC+"/"AC-" entries re-priced.
#include "postconversion/ComandosPosConversao.h"

#include "common/AcessoDados.h"
#include "common/DefinicaoGeral.h"
#include "common/Definicoes.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/RelatorioComando.h"
#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"
#include "postconversion/CalculaPMC.h"
#include "postconversion/CaminhoPMC.h"
#include "postconversion/PosConversao.h"

#include <exception>

namespace {

// The formula of the company's setting; empty (and the user told) when the
// setting chooses none, before anything is changed.
std::optional<int> FormulaDaEmpresa(Ligacao &ligacao)
{
    const QVariant valor = LeValorSQL(ligacao, QStringLiteral("Select FormulaPrecoMedioCusto from ParamGeral"),
                                      QStringLiteral("FormulaPrecoMedioCusto"), true);
    // Values 0 to 3 are accepted, and 0 becomes formula 1: a setting of 0 gives 1, of 3 gives 3.
    // Any other number, text that is not a number, or Null stops the command before any write.
    const std::optional<int> numero = NumeroInicial16(valor);
    if (numero && *numero >= 0 && *numero <= 3)
        return *numero == 0 ? 1 : *numero;
    // The message quotes the value read, or says "vazia" for a Null.
    const QString visto = valor.isNull() ? QStringLiteral("vazia") : QStringLiteral("\"") + valor.toString() + QLatin1Char('"');
    TerminaAntesDoInicio(
        QStringLiteral("A fórmula do preço médio de custo dos Parâmetros Gerais (FormulaPrecoMedioCusto) é ") + visto
            + QStringLiteral(".\nSó são aceites os valores 0, 1, 2 e 3: nenhum preço foi alterado."),
        JanelaConversor::Icone::Exclamacao);
    // The caller takes the empty result as the signal to close the connection and return.
    return std::nullopt;
}

QString LinhaEstado(const QString &codigo, const QString &descricao, const LinhaCusto &l, int formula)
{
    // Formula 1 adds AfectaStk after one space, formula 3 after an arrow, and formula 2 shows the
    // date alone.
    QString t = codigo + QStringLiteral(" // ") + descricao + QStringLiteral(" -> Data: ") + Texto(l.data);
    if (formula == 1)
        t += QLatin1Char(' ') + l.afectaStk;
    else if (formula == 3)
        t += QStringLiteral("  ->  ") + l.afectaStk;
    return t;
}

void RecalculaProdutos(Ligacao &ligacao, JanelaConversor &j, int formula)
{
    const int32_t produtos = ContaRegistos(ligacao, QStringLiteral("Produtos"), QString());
    // One bar step per product counted, plus one.
    j.DefineMaximoBarra(produtos + 1);
    j.DefineValorBarra(0);

    // Prepared once and reused for every product and line.
    ComandoPreparado gravaPrecoProduto(ligacao, QStringLiteral("Update Produtos set PrecoMedioCusto=? where Codigo=?"));
    ComandoPreparado gravaPMCusto(ligacao, QStringLiteral("Update MovProduto set PMCusto=? where NumRegisto=?"));
    ComandoPreparado gravaRepreco(ligacao, QStringLiteral("Update MovProduto set Preco=?, PrecoAplicado=?, ValorIliq=? "
                                                          "where NumRegisto=?"));

    // The list is read whole first: a reader kept open for the whole run
    // would keep the embedded engine from folding its log back, and every
    // read would slow down with the writes.
    struct Produto {
        QVariant codigo;
        QString descricao;
        std::optional<Montante> preco;
    };
    std::vector<Produto> lista;
    {
        Registos r;
        r.Abre(ligacao, QStringLiteral("Select Codigo, Descricao, PrecoMedioCusto from Produtos where NumRegisto>0 "
                                       "order by Descricao"));
        for (; !r.Fim(); r.MoveSeguinte())
            lista.push_back({r.Valor(0), Texto(r.Valor(1)), MontanteOuNulo(r.Valor(2))});
    }
    // One path serves every product and is built with CasasDecimais, so that value must be read
    // before this call. Per product the order is: fill LinhasNovas, Comeca, PrecoMedioProduto,
    // then Linha, Repreca and Conclui for each line until Fim.
    CaminhoPMC caminho(formula, CasasDecimais);
    for (const Produto &p : lista) {
        j.AvancaBarra();
        j.ProcessaEventos();
        // The code is kept as read, so the where clauses match the stored value and not its text
        // form.
        const QVariant &codigoLido = p.codigo;
        const QString codigo = Texto(codigoLido);
        const QString &descricao = p.descricao;
        const std::optional<Montante> &precoGuardado = p.preco;
        j.DefineEstadoFinal(codigo + QStringLiteral(" // ") + descricao);
        j.RepintaEstadoFinal();
        j.ProcessaEventos();

        // Each product's lines are read once, in order.
        Registos m;
        // The running average depends on this order: by date, and by NumRegisto within a day.
        m.Abre(ligacao,
               QStringLiteral("Select NumRegisto, Data, Tipo, AfectaStk, QuantNormal, PMCusto, ValorIliq, "
                              "TotalDesconto, ValDespesa, CalculoFacturaDesconto from MovProduto where Codigo=? "
                              "order by Data, NumRegisto"),
               Registos::Modo::Leitura, {codigoLido});
        LeLinhasCusto(m, caminho.LinhasNovas());
        // Closed before any write of this product.
        m.Fecha();
        caminho.Comeca();

        // A Null average stays Null.
        const Montante preco = caminho.PrecoMedioProduto();
        // Written only where a stored price exists and differs from the recomputed one, sparing
        // unneeded updates.
        if (precoGuardado && *precoGuardado != preco)
            gravaPrecoProduto.Executa({preco.ParaVariant(), codigoLido});

        while (!caminho.Fim()) {
            const LinhaCusto &l = caminho.Linha();
            const int64_t numRegisto = l.numRegisto;
            const std::optional<Montante> pmcGuardado = l.pmCusto;
            j.DefineEstadoFinal(LinhaEstado(codigo, descricao, l, formula));
            j.RepintaEstadoFinal();
            j.ProcessaEventos();
            try {
                // When the path re-prices the line, Preco and PrecoAplicado both take the new
                // price and ValorIliq its new value.
                if (const auto repreco = caminho.Repreca())
                    gravaRepreco.Executa({repreco->preco.ParaVariant(), repreco->preco.ParaVariant(),
                                          repreco->valorIliq.ParaVariant(), QVariant::fromValue(numRegisto)});
                const Montante pmc = caminho.Conclui();
                // As for the product, a Null stored cost stays Null and an equal one is not
                // rewritten.
                if (pmcGuardado && *pmcGuardado != pmc)
                    gravaPMCusto.Executa({pmc.ParaVariant(), QVariant::fromValue(numRegisto)});
            } catch (const ErroLinhaCusto &e) {
                // Rethrown as a database error with the same number, adding the product code, the
                // row's NumRegisto and the column, so the report names the failing line.
                throw ErroBD(e.Numero(), e.Descricao() + QStringLiteral("\nProduto ") + codigo
                                             + QStringLiteral(": linha de MovProduto com NumRegisto ")
                                             + QString::number(e.NumRegisto()) + QStringLiteral(" (") + e.Coluna()
                                             + QStringLiteral(")"));
            }
        }
    }
}

} // namespace

void RecalculaPMCProdutos()
{
    const QString comando = QStringLiteral("Passo 5, 2ª Execução");
    const RelatorioComando relatorio(comando);
    JanelaConversor &j = frmConversor();
    // The label speaks of this run only, whatever an earlier one left there.
    j.DefineEstadoFinal(QString());
    Ligacao ligacao;
    if (!AbreDestino(ligacao, 120, 60))
        return;
    // Tells the handler whether the wait cursor must be restored.
    bool espera = false;
    try {
        // Stops with nothing written when lines of the "PRECOSMEDIOS" work are still unfinished.
        if (!ExigeLinhasConcluidas(ligacao, comando, QStringLiteral("PRECOSMEDIOS"))) {
            ligacao.Fecha();
            return;
        }
        const std::optional<int> formula = FormulaDaEmpresa(ligacao);
        if (!formula) {
            ligacao.Fecha();
            return;
        }
        // Read before RecalculaProdutos, because the path built there rounds with it.
        CasasDecimais = LeCasasDecimais(ligacao);

        j.MostraEstadoFinal();
        j.CursorEspera(true);
        espera = true;
        RecalculaProdutos(ligacao, j, *formula);
        // Reached only when every product has gone through; an error skips it, so the work is not
        // marked done.
        TrabalhoConcluido(ligacao, TrabalhoFora::PrecosMedios);
        j.CursorEspera(false);
        espera = false;
        ligacao.Fecha();
        j.DefineEstadoFinal(QStringLiteral("Fim de Actualização do PMC"));
        j.RepintaEstadoFinal();
    } catch (const std::exception &e) {
        // What was written before the error stays.
        if (espera)
            j.CursorEspera(false);
        ligacao.Fecha();
        // Reported without an icon; the updates already run stay written.
        TerminaComErro(e, JanelaConversor::Icone::Nenhum);
    }
}
