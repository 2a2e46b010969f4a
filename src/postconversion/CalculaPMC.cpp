/*
 * Reads a product's MovProduto lines into LinhaCusto values and computes the average cost from
 * them. CalculaPMC takes the formula from ParamGeral and builds the MovProduto query for it, with
 * optional date and NumRegisto bounds. It reads the lines through LeLinhasCusto and passes them,
 * with the pending movement, to PMCDasLinhas. Read errors are absorbed at each stage: an
 * unreadable formula stays 1, and unreadable lines count as none for formula 1 or end the list for
 * formulas 2 and 3.
 */
#include "postconversion/CalculaPMC.h"

#include "common/LigacaoGeral.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "postconversion/PosConversao.h"

namespace {

// NumRegisto, Data, Tipo and PMCusto are not among the selected columns.
const char *const ColunasCusto =
    "AfectaStk, QuantNormal, ValorIliq, TotalDesconto, ValDespesa, CalculoFacturaDesconto";

} // namespace

void LeLinhasCusto(Registos &r, std::vector<LinhaCusto> &linhas, bool paraNoErro)
{
    // Cleared first, so the vector holds only rows of this record set.
    linhas.clear();
    const int iNumRegisto = r.IndiceCampo(QStringLiteral("NumRegisto"));
    const int iData = r.IndiceCampo(QStringLiteral("Data"));
    const int iTipo = r.IndiceCampo(QStringLiteral("Tipo"));
    const int iAfecta = r.IndiceCampo(QStringLiteral("AfectaStk"));
    const int iQuant = r.IndiceCampo(QStringLiteral("QuantNormal"));
    const int iValor = r.IndiceCampo(QStringLiteral("ValorIliq"));
    const int iDesconto = r.IndiceCampo(QStringLiteral("TotalDesconto"));
    const int iDespesa = r.IndiceCampo(QStringLiteral("ValDespesa"));
    const int iFactura = r.IndiceCampo(QStringLiteral("CalculoFacturaDesconto"));
    const int iPMCusto = r.IndiceCampo(QStringLiteral("PMCusto"));
    // Each index is looked up once, and a negative one reads as a Null QVariant.
    auto valor = [&r](int i) { return i >= 0 ? r.Valor(i) : QVariant(); };
    try {
        while (!r.Fim()) {
            LinhaCusto l;
            l.numRegisto = valor(iNumRegisto).toLongLong();
            l.data = valor(iData);
            l.tipo = Texto(valor(iTipo));
            const QVariant afecta = valor(iAfecta);
            // A Null AfectaStk becomes a null QString, not text.
            l.afectaStk = afecta.isNull() ? QString() : afecta.toString();
            l.quantNormal = MontanteOuNulo(valor(iQuant));
            l.valorIliq = MontanteOuNulo(valor(iValor));
            l.totalDesconto = MontanteOuNulo(valor(iDesconto));
            l.valDespesa = MontanteOuNulo(valor(iDespesa));
            l.calculoFacturaDesconto = MontanteOuNulo(valor(iFactura));
            l.pmCusto = MontanteOuNulo(valor(iPMCusto));
            linhas.push_back(std::move(l));
            r.MoveSeguinte();
        }
    } catch (const ErroBD &) {
        // With paraNoErro set, the rows read before the failing one stay in the vector. Otherwise
        // the error is rethrown, with those rows still in it.
        if (!paraNoErro)
            throw;
    }
}

Montante CalculaPMC(const QString &Codigo, const QString &AfectaStkPendente, Montante PrecoPendente,
                    Montante QuantidadePendente, const QString &DataLimite, int32_t NumRegistoLimite,
                    Ligacao *&ligacao, Montante ValorPendente)
{
    // The pointer is passed by reference, so the caller keeps the substitute connection.
    if (!ligacao || !ligacao->EstaAberta())
        ligacao = &LigacaoGeral();
    const MovimentoPendente pendente{AfectaStkPendente, PrecoPendente, QuantidadePendente, ValorPendente};

    // No table hint: the movements this run re-priced are seen without one (a
    // read while writes are pending runs on the writing connection, any other
    // after they are committed), and a snapshot read must stay one.
    int formula = 1;
    try {
        Registos r;
        r.Abre(*ligacao, QStringLiteral("Select FormulaPrecoMedioCusto from ParamGeral"));
        // With no ParamGeral row, or a failed read, formula stays 1.
        if (!r.Fim())
            formula = FormulaDoValor(r.Valor(0));
    } catch (const ErroBD &) {
    }
    // For an unknown formula, a default Montante is returned and no lines are read.
    if (formula < 1 || formula > 3)
        return Montante();

    QString sql = QStringLiteral("Select ") + QLatin1String(ColunasCusto) + QStringLiteral(" from MovProduto where Codigo=?");
    QVariantList parametros{Codigo};
    // Formula 1 reads only E+ and E- lines; formulas 2 and 3 read every line except NA.
    sql += formula == 1 ? QStringLiteral(" and (AfectaStk='E+' or AfectaStk='E-')") : QStringLiteral(" and AfectaStk<>'NA'");
    // A blank DataLimite sets no date bound.
    if (!DataLimite.trimmed().isEmpty()) {
        sql += QStringLiteral(" and Data<=?");
        parametros << DataLimite;
    }
    // A NumRegistoLimite of 0 or below sets no bound.
    if (NumRegistoLimite > 0) {
        sql += QStringLiteral(" and NumRegisto<=?");
        parametros << NumRegistoLimite;
    }

    std::vector<LinhaCusto> linhas;
    if (formula == 1) {
        // A sum that cannot be read leaves its running sums at 0.
        try {
            Registos r;
            r.Abre(*ligacao, sql, Registos::Modo::Leitura, parametros);
            LeLinhasCusto(r, linhas);
        } catch (const ErroBD &) {
            // Anything already read is discarded, so PMCDasLinhas sees no lines.
            linhas.clear();
        }
    } else {
        // The walk ends at a row that cannot be read; the pending movement still counts.
        sql += QStringLiteral(" order by Data, NumRegisto");
        try {
            Registos r;
            r.Abre(*ligacao, sql, Registos::Modo::Leitura, parametros);
            // A failure opening the query is caught below and leaves linhas empty.
            LeLinhasCusto(r, linhas, true);
        } catch (const ErroBD &) {
        }
    }
    return PMCDasLinhas(formula, linhas, pendente);
}
