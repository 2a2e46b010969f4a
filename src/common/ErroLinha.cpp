#include "common/ErroLinha.h"

#include "common/Relatorio.h"
#include "db/Ligacao.h"

#include <QRegularExpression>

ErroBD ErroComLinha(const ErroBD &erro, const QString &tabela, int64_t numRegisto)
{
    // The forms in which an error or a report line names a row: "ZdCl03,
    // NumRegisto 5" and "ZdCl03 NumRegisto 5", the table in any case.
    const QRegularExpression linha(QStringLiteral("\\b%1,? NumRegisto %2(?!\\d)")
                                       .arg(QRegularExpression::escape(tabela), QString::number(numRegisto)),
                                   QRegularExpression::CaseInsensitiveOption);
    if (erro.Descricao().contains(linha))
        return erro;
    return erro.Acrescenta(QStringLiteral(" (") + tabela + QStringLiteral(", NumRegisto ") + QString::number(numRegisto)
                           + QLatin1Char(')'));
}

void RelataLinhaNaoConvertida(const ErroBD &erro)
{
    // One line of the report, whatever line breaks the error's text holds.
    QString texto = erro.Descricao();
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    EscreveRelatorio(QStringLiteral("Registo não Convertido-> ") + texto);
}

namespace {

int &LinhasRepetiveis()
{
    static int n = 0;
    return n;
}

} // namespace

LinhaRepetivel::LinhaRepetivel()
{
    ++LinhasRepetiveis();
}

LinhaRepetivel::~LinhaRepetivel()
{
    --LinhasRepetiveis();
}

bool PerguntaDeveEsperar()
{
    return LinhasRepetiveis() > 0 && Ligacao::ContaEscritasAbertas().unidades > 0;
}

void FazPerguntaAdiada(const PerguntaAdiada &pergunta)
{
    // The row's units are rolled back by now; what the rows before it wrote is
    // committed, so that nothing stays open while the person answers.
    Ligacao::ConfirmaTodosGrupos();
    pergunta.Faz();
}
