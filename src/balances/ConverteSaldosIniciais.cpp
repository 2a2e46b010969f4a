#include "balances/ConverteSaldosIniciais.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "db/Ligacao.h"

#include <QStringList>

namespace {

// Resets the pointer and closes both connections on every way out.
struct SaidaSaldos {
    JanelaConversor &janela;
    Ligacao &staging;
    Ligacao &destino;
    ~SaidaSaldos()
    {
        janela.CursorEspera(false);
        staging.Fecha();
        destino.Fecha();
    }
};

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
    JanelaConversor &janela = frmConversor();
    Tabela = Tabela.toUpper();

    // A failure is reported here and met again at the first statement.
    Ligacao staging;
    Ligacao destino;
    AbreLigacaoSQL(staging, janela.Servidor(), QStringLiteral("ZD_") + janela.BaseDados(), janela.Login(),
                   janela.Password(), QStringLiteral("SQL"), 120, 60, false);
    AbreLigacaoSQL(destino, janela.Servidor(), janela.BaseDados(), janela.Login(), janela.Password(),
                   QStringLiteral("SQL"), 300, 60, false);
    janela.CursorEspera(true);
    SaidaSaldos saida{janela, staging, destino};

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
