#include "allocations/Atribuicoes.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "db/ErroBD.h"

bool AbreDestinoAtribuicoes(Ligacao &ligacao)
{
    JanelaConversor &j = frmConversor();
    return AbreLigacaoSQL(ligacao, j.Servidor(), j.BaseDados(), j.Login(), j.Password(), QStringLiteral("SQL"), 120,
                          60, false);
}

void MostraErroAtribuicoes(const std::exception &erro)
{
    long numero = ErrosBD::Generico;
    QString descricao = QString::fromUtf8(erro.what());
    if (const auto *e = dynamic_cast<const ErroBD *>(&erro)) {
        numero = e->Numero();
        descricao = e->Descricao();
    }
    frmConversor().Mensagem(QString::number(numero) + QLatin1Char('\n') + descricao, JanelaConversor::Icone::Erro);
}

QString TextoCampo(const QVariant &valor)
{
    return valor.isNull() ? QString() : valor.toString();
}
