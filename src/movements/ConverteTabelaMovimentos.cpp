#include "movements/ConverteTabelaMovimentos.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/SessaoConversor.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

namespace {

bool ExisteProduto(Ligacao &destino, const QString &codigo)
{
    if (codigo.trimmed().isEmpty())
        return false;
    Registos r;
    r.Abre(destino, QStringLiteral("Select Codigo from Produtos where Codigo = ?"), Registos::Modo::Leitura,
           {QVariant(codigo)});
    return !r.Fim();
}

} // namespace

void ConverteTabelaMovimentos(QString &Tabela, int16_t &Eliminar)
{
    Q_UNUSED(Eliminar); // the deletes come with the conversion of each table
    Tabela = Tabela.toUpper();
    SessaoConversor sessao(120, 300);
    JanelaConversor &janela = sessao.janela;
    Ligacao &destino = sessao.destino;

    // Lines of missing products are posted under this code: it must exist.
    const QString produto = janela.CodigoProdutoSubstituto();
    if (!ExisteProduto(destino, produto)) {
        janela.Mensagem(QStringLiteral("Produto inexistente ") + produto, JanelaConversor::Icone::Exclamacao);
        sessao.Fecha();
        return;
    }

    // The movement tables themselves are not converted in this version.
    sessao.Fecha();
}
