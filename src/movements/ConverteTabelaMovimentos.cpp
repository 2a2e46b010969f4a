#include "movements/ConverteTabelaMovimentos.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "db/Ligacao.h"
#include "db/Registos.h"

namespace {

// Resets the pointer and closes both connections on every way out.
struct SaidaMovimentos {
    JanelaConversor &janela;
    Ligacao &staging;
    Ligacao &destino;
    ~SaidaMovimentos()
    {
        janela.CursorEspera(false);
        staging.Fecha();
        destino.Fecha();
    }
};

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
    SaidaMovimentos saida{janela, staging, destino};

    // Lines of missing products are posted under this code: it must exist.
    const QString produto = janela.CodigoProdutoSubstituto();
    if (!ExisteProduto(destino, produto)) {
        janela.Mensagem(QStringLiteral("Produto inexistente ") + produto, JanelaConversor::Icone::Exclamacao);
        return;
    }

    // The movement tables themselves are not converted in this version.
}
