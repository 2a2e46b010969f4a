#include "posting/TaxasIva.h"

#include "common/ErroLinha.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/Texto.h"
#include "common/TextosErro.h"
#include "db/ComandoPreparado.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "exactlyonce/MemoriaExecucao.h"

#include <QLocale>
#include <QRegularExpression>

#include <optional>
#include <vector>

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

// Which rate answered the question for a missing rate, and what it gave.
void RelataResposta(const Montante &pedida, const QString &compraVenda, const Montante &taxa, const QString &codigo,
                    bool desistiu)
{
    QString linha = QStringLiteral("Taxa de Iva Inexistente ") + pedida.ParaTexto() + QStringLiteral(" (")
                    + (compraVenda == QLatin1String("C") ? QStringLiteral("Compras") : QStringLiteral("Vendas"))
                    + QStringLiteral(")-> ");
    if (desistiu)
        linha += QStringLiteral("sem resposta, sem Tabela de Iva");
    else if (codigo.isEmpty())
        linha += QStringLiteral("mantida ") + taxa.ParaTexto() + QStringLiteral(", sem Tabela de Iva");
    else
        linha += QStringLiteral("respondida ") + taxa.ParaTexto() + QStringLiteral(", Tabela de Iva ") + codigo;
    EscreveRelatorio(linha + QStringLiteral(" no resto da conversão"));
}

} // namespace

Montante CalculaTaxaIva(const Montante &base, const Montante &valorIva, const QString &compraVenda)
{
    Montante taxa;
    if (!base.EhZero()) {
        const auto quociente = Montante::DeDoubleVerificado(100.0 * valorIva.ParaDouble() / base.ParaDouble());
        if (!quociente)
            throw ErroBD::Excesso(TextoCapacidadeExcedida());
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

namespace {

// The code of the rate: TabIva's, or an answer given before in this run (taxa
// then becomes the rate answered).
std::optional<QString> ProcuraCodigoIva(Ligacao &conn, Montante &taxa, const QString &compraVenda,
                                        MemoriaExecucao *execucao)
{
    // Once per product line: prepared once per connection.
    const auto linhas =
        conn.Preparado(QStringLiteral("Select Codigo from TabIva where Compravenda=? and Taxa=? order by NumRegisto"))
            .Consulta({compraVenda, taxa.ParaVariant()});
    if (!linhas.empty()) {
        const QVariant &codigo = linhas.front().front();
        if (codigo.isNull())
            throw ErroBD(94, TextoNuloInvalido());
        return codigo.toString();
    }
    // A rate answered before in this run is not asked again.
    if (execucao) {
        const auto dada = execucao->respostasIva.find({compraVenda, taxa.Unidades()});
        if (dada != execucao->respostasIva.end()) {
            taxa = dada->second.taxa;
            return dada->second.codigo;
        }
    }
    return std::nullopt;
}

// The questions for a rate TabIva lacks, until a rate is found or the user
// gives up; each rate asked about keeps the answer for the run.
QString PerguntaTaxaIva(Ligacao &conn, Montante &taxa, const QString &compraVenda, MemoriaExecucao *execucao)
{
    // The rates asked about in this call, each answered by the call's end.
    std::vector<Montante> perguntadas;
    auto responde = [&](const QString &codigo, bool desistiu = false) {
        if (!execucao)
            return codigo;
        for (const Montante &pedida : perguntadas) {
            execucao->respostasIva[{compraVenda, pedida.Unidades()}] = {taxa, codigo};
            RelataResposta(pedida, compraVenda, taxa, codigo, desistiu);
        }
        return codigo;
    };
    for (;;) {
        const QString texto = taxa.ParaTexto();
        const QString resposta = frmConversor().PedeTexto(QStringLiteral("Indique a Taxa de Iva"),
                                                          QStringLiteral("Iva Inexistente. Taxa ") + texto, texto);
        if (!(NumeroInicial(resposta) > 0)) {
            perguntadas.push_back(taxa);
            return responde(QString(), true);
        }
        // A typing slip must not end a long conversion: say so and ask again.
        const auto nova = Montante::DeTexto(resposta);
        if (!nova) {
            frmConversor().Mensagem(QStringLiteral("\"") + resposta
                                        + QStringLiteral("\" não é uma taxa de Iva: indique só o número, "
                                                         "com \".\" nas casas decimais (por exemplo 23 ou 5.5)."),
                                    JanelaConversor::Icone::Exclamacao);
            continue;
        }
        perguntadas.push_back(taxa);
        // The rate asked about, confirmed: it stays, without a VAT table;
        // asking again could only give the same answer.
        if (*nova == taxa)
            return responde(QString());
        taxa = *nova;
        if (const auto codigo = ProcuraCodigoIva(conn, taxa, compraVenda, execucao))
            return responde(*codigo);
    }
}

} // namespace

QString ObtemCodigoIva(Ligacao &conn, Montante &taxa, const QString &compraVenda)
{
    MemoriaExecucao *execucao = MemoriaExecucao::Actual();
    if (const auto codigo = ProcuraCodigoIva(conn, taxa, compraVenda, execucao))
        return *codigo;
    // Inside a unit the question waits for the row's frame: asked with nothing
    // open, its answer kept for the run, found when the row converts again.
    if (execucao && PerguntaDeveEsperar()) {
        Ligacao *ligacao = &conn;
        throw PerguntaAdiada([ligacao, taxa, compraVenda] {
            Montante pedida = taxa;
            PerguntaTaxaIva(*ligacao, pedida, compraVenda, MemoriaExecucao::Actual());
        });
    }
    return PerguntaTaxaIva(conn, taxa, compraVenda, execucao);
}
