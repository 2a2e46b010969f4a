#include "posting/TaxasIva.h"

#include "common/Janela.h"
#include "common/Texto.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/ComandoPreparado.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

struct Correccao {
    char lado;
    int calculada;
    int devolvida;
};

// Computed rates that the VAT tables hold under another rate.
constexpr Correccao Correccoes[] = {
    {'C', 6, 5}, {'C', 11, 12},
    {'V', 2, 4}, {'V', 3, 4}, {'V', 5, 4}, {'V', 10, 12}, {'V', 11, 12}, {'V', 16, 15}, {'V', 18, 15},
};

// The number an answer begins with ("." decimal); 0 when it begins with none.
double NumeroInicial(const QString &resposta)
{
    static const QRegularExpression inicio(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+))"));
    const auto m = inicio.match(resposta);
    return m.hasMatch() ? QLocale::c().toDouble(m.captured(1)) : 0.0;
}

} // namespace

Montante CalculaTaxaIva(const Montante &base, const Montante &valorIva, const QString &compraVenda)
{
    Montante taxa;
    if (!base.EhZero()) {
        const auto quociente = Montante::DeDoubleVerificado(100.0 * valorIva.ParaDouble() / base.ParaDouble());
        if (!quociente)
            throw ErroBD(6, QStringLiteral("Overflow"));
        taxa = *quociente;
    }
    // The system's one rounding rule: halves away from zero, so 5.5 gives 6
    // and -5.5 gives -6.
    taxa = Arredonda(taxa, 0, 1);
    if (compraVenda.size() == 1) {
        for (const Correccao &c : Correccoes)
            if (compraVenda.at(0) == QLatin1Char(c.lado) && taxa == Montante(c.calculada))
                return Montante(c.devolvida);
    }
    return taxa;
}

QString ObtemCodigoIva(Ligacao &conn, Montante &taxa, const QString &compraVenda)
{
    for (;;) {
        // Once per product line: prepared once per connection.
        const auto linhas = conn.Preparado(QStringLiteral("Select Codigo from TabIva where Compravenda=? and Taxa=?"))
                                .Consulta({compraVenda, taxa.ParaVariant()});
        if (!linhas.empty()) {
            const QVariant &codigo = linhas.front().front();
            if (codigo.isNull())
                throw ErroBD(94, QStringLiteral("Invalid use of Null"));
            return codigo.toString();
        }
        const QString texto = taxa.ParaTexto();
        const QString resposta = frmConversor().PedeTexto(QStringLiteral("Indique a Taxa de Iva"),
                                                          QStringLiteral("Iva Inexistente. Taxa ") + texto, texto);
        if (!(NumeroInicial(resposta) > 0))
            return QString();
        // A typing slip must not end a long conversion: say so and ask again.
        const auto nova = Montante::DeTexto(resposta);
        if (!nova) {
            frmConversor().Mensagem(QStringLiteral("\"") + resposta
                                        + QStringLiteral("\" não é uma taxa de Iva: indique só o número, "
                                                         "com \".\" nas casas decimais (por exemplo 23 ou 5.5)."),
                                    JanelaConversor::Icone::Exclamacao);
            continue;
        }
        taxa = *nova;
    }
}
