#include "balances/ConverteSaldosIniciais.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/SessaoConversor.h"
#include "db/Ligacao.h"

#include <QStringList>

namespace {

bool ChaveConhecida(const QString &tabela)
{
    static const QStringList chaves = {
        QStringLiteral("ZDCL02"), QStringLiteral("ZDFR02"), QStringLiteral("ZDOC02"),
        QStringLiteral("ZDPR02"), QStringLiteral("ZDCX02"), QStringLiteral("ZDBC02"),
    };
    return chaves.contains(tabela);
}

} // namespace

void ConverteSaldosIniciais(QString &Tabela, int16_t &Eliminar)
{
    Q_UNUSED(Eliminar); // the deletes come with the posting of each kind
    Tabela = Tabela.toUpper();
    SessaoConversor sessao(120, 300);
    JanelaConversor &janela = sessao.janela;
    Ligacao &destino = sessao.destino;

    if (!ChaveConhecida(Tabela))
        return;

    // The opening documents are dated on the first of January of this year.
    const QString ano = LeValorSQL(destino, QStringLiteral("Select AnoCalculo from ParamGeral"),
                                   QStringLiteral("AnoCalculo"), false).toString();
    if (ano.trimmed().isEmpty()) {
        janela.Mensagem(QStringLiteral("Sem ano de Calculo definido!"), JanelaConversor::Icone::Exclamacao);
        return;
    }

    // The balances themselves are not posted in this version.
}
