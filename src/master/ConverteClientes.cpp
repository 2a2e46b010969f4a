/*
 * Converts source clients from ZdCl01 into the target's Clientes table. It builds on the section
 * shared by third parties (SeccaoTerceiro, PreencheTerceiro) and adds columns of its own: a price
 * level parsed from TVend, credit limit and surcharge through Montante, and fixed defaults for the
 * remaining columns.
 */
#include "master/FichaTerceiro.h"
#include "master/Seccoes.h"

#include "common/Definicoes.h"
#include "common/Montante.h"
#include "db/Registos.h"

#include <cmath>

namespace {

// The number a text begins with: leading blanks skipped, an optional sign,
// digits and "." as the decimal point; 0 when it begins with no number.
double NumeroInicial(const QString &texto)
{
    int i = 0;
    while (i < texto.size() && texto.at(i).isSpace())
        ++i;
    const int inicio = i;
    if (i < texto.size() && (texto.at(i) == QLatin1Char('+') || texto.at(i) == QLatin1Char('-')))
        ++i;
    // Only ASCII digits count, because QChar::isDigit also accepts digits of other scripts.
    while (i < texto.size() && texto.at(i).isDigit() && texto.at(i).unicode() < 128)
        ++i;
    if (i < texto.size() && texto.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < texto.size() && texto.at(i).isDigit() && texto.at(i).unicode() < 128)
            ++i;
    }
    bool ok = false;
    const double n = texto.mid(inicio, i - inicio).toDouble(&ok);
    return ok ? n : 0.0;
}

// Price levels 1 to 4; the column keeps whole levels, so a fraction is cut
// before the test against 4, and anything else gives level 1.
int NivelPreco(const QString &tVend)
{
    const double n = NumeroInicial(tVend);
    // Examples: 3.9 gives 3, 4.5 gives 4, 5 gives 1, and 0, 0.5 or -2 give 1.
    const double nivel = n > 1 ? std::trunc(n) : 1;
    return nivel > 4 ? 1 : static_cast<int>(nivel);
}

} // namespace

void ConverteClientes(ContextoMestre &ctx)
{
    SeccaoMestre s = SeccaoTerceiro(ctx, QStringLiteral("ZdCl01"), TamCodCliente, QString(),
                                    QStringLiteral("Cliente Repetido -> "));
    s.tabelaDestino = QStringLiteral("Clientes");
    s.preencheColunas = [&ctx](Registos &origem, Registos &novo, const QString &) {
        PreencheTerceiro(ctx, origem, novo, QStringLiteral("000"), QStringLiteral("TipoCli"));
        auto define = [&novo](const char *coluna, const QVariant &v) { novo.DefineValor(QLatin1String(coluna), v); };
        define("Diversos", 0);
        define("Pais", QStringLiteral("PT"));
        // TVend is parsed as text, so a value such as " 2 " still gives level 2.
        define("PrecoStock", NivelPreco(TextoOrigem(origem, QStringLiteral("TVend"))));
        define("Vendedor", QStringLiteral("01"));
        define("LimiteCredito", Montante::DeVariant(origem.Valor(QStringLiteral("LCre"))).ParaVariant());
        define("CliVendedor", 0);
        define("Vendedores", QStringLiteral(""));
        define("ClienteIRS", 0);
        // The six DocVenc flags all start off.
        for (const char *c : {"DocVencDiasControlo", "DocVencRecebeAviso", "DocVencBloqueiaFacturas",
                              "DocVencBloqueiaDevolucoes", "DocVencVPronto_NA", "DocVencRecebimentos"})
            define(c, 0);
        define("DocVencUtilizador", QStringLiteral(""));
        define("DescontoFinanceiroPerc", 0);
        define("TaxaAgravamento", Montante::DeVariant(origem.Valor(QStringLiteral("Agra"))).ParaVariant());
        define("DescontoTabelado", TextoOrigem(origem, QStringLiteral("TDesc")));
        define("DataNascimento", QStringLiteral(""));
    };
    ExecutaSeccaoMestre(ctx, s);
}
