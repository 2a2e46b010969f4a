#include "app/PaginaCodigoCopia.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "db/Ligacao.h"
#include "dbase/FicheiroDbf.h"

#include <QStringList>

namespace {

constexpr int PaginaStaging = 1252;

// The code page of the target's collation; 0 when it cannot be known (the
// target does not open, or does not say).
int PaginaDestino()
{
    JanelaConversor &j = frmConversor();
    Ligacao destino;
    if (!AbreLigacaoSQL(destino, j.Servidor(), j.BaseDados(), j.Login(), j.Password(), QStringLiteral("SQL"), 120, 60,
                        true))
        return 0;
    const int pagina = destino.Propriedades().paginaCodigo;
    destino.Fecha();
    return pagina;
}

// The value as the user can read it in one line: each control character as \xNN.
QString Visivel(const QString &valor)
{
    QString r;
    for (QChar c : valor) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            r += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            r += c;
    }
    return r;
}

} // namespace

PaginaCodigoCopia::PaginaCodigoCopia(const Ligacao &staging, const QString &tabela)
    : tabela_(tabela), embebida_(staging.EhEmbebida()), staging_(PaginaStaging),
      destino_(embebida_ ? PaginaStaging : PaginaDestino())
{
}

void PaginaCodigoCopia::Verifica(const FicheiroDbf &ficheiro, int campo, const QString &valor)
{
    if (ficheiro.NumeroRegisto() != registoFicheiro_) {
        registoFicheiro_ = ficheiro.NumeroRegisto();
        ++numRegisto_;
    }
    const bool cabeStaging = staging_.Representa(valor);
    // A target whose page is unknown is not judged.
    const bool cabeDestino = destino_.Pagina() <= 0 || destino_.Representa(valor);
    if (cabeStaging && cabeDestino)
        return;

    QStringList paginas;
    if (!cabeStaging)
        paginas << QString::number(PaginaStaging);
    if (!cabeDestino && destino_.Pagina() != PaginaStaging)
        paginas << QString::number(destino_.Pagina()) + QStringLiteral(" do destino");
    QString efeito;
    if (embebida_)
        efeito = QStringLiteral("copiado sem alteração na base de dados embebida");
    else if (!cabeStaging)
        efeito = QStringLiteral("copiado alterado pelo servidor");
    else
        efeito = QStringLiteral("copiado sem alteração; o servidor altera-o no destino");
    EscreveRelatorio(QStringLiteral("Carácter fora da Página de Código %1 (%2)-> %3, NumRegisto %4, campo %5: \"%6\"")
                         .arg(paginas.join(QStringLiteral(" e ")), efeito, tabela_)
                         .arg(numRegisto_)
                         .arg(ficheiro.Campos().at(static_cast<std::size_t>(campo)).nome, Visivel(valor)));
}
