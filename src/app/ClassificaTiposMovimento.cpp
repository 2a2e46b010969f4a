/*
 * Lists and edits the movement types for "Passo 4". CarregaTiposMovimento first creates the
 * stock-only types for the product lines of client and supplier invoices. It then lists each
 * TabTipoMov type that some movement table uses, together with its movement counts.
 * MostraTipoMovimento copies a selected row into the label and the selector keys.
 * ActualizaTipoMovimento reads those keys back, applies the rules on module changes and on product
 * history, and writes the type and its movements in one transaction before refreshing the row.
 */
#include "app/Comandos.h"

#include "common/AcessoDados.h"
#include "common/Janela.h"
#include "common/Relatorio.h"
#include "common/RelatorioComando.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "posting/CriaTipoMovimento.h"

#include <exception>

namespace {

using Sel = JanelaConversor::Seleccionador;

// Columns of lvwTiposMov.
enum Coluna {
    // The cells of each row are added in this order. ColModulo through ColAfectaCaixa must stay
    // contiguous and match SeleccionadorDaColuna, because MostraTipoMovimento maps one onto the
    // other by offset.
    ColCodigo = 0,
    ColDescricao,
    ColModulo,
    ColAfectaIva,
    ColAfectaCli,
    ColAfectaFor,
    ColAfectaStk,
    ColAfectaBan,
    ColAfectaCaixa,
    // The count columns: ColMovTerceiros holds the sum of the type's rows in MovCliente,
    // MovFornece, MovBanco and MovCaixa, and ColMovProdutos holds its rows in MovProduto.
    ColMovTerceiros,
    ColMovProdutos
};

// The selector that shows each list column from ColModulo to ColAfectaCaixa.
const Sel SeleccionadorDaColuna[] = {Sel::Modulo,    Sel::AfectaIva, Sel::AfectaCli,  Sel::AfectaFor,
                                     Sel::AfectaStk, Sel::AfectaBan, Sel::AfectaCaixa};

// A blank server field is said as "Passo 3" says it, in its box alone: the
// list would otherwise stay empty without a word.
bool AbreDestino(Ligacao &ligacao, int tempoComando, int tempoLigacao)
{
    // The field is trimmed, so a server made only of spaces counts as blank.
    if (frmConversor().Servidor().trimmed().isEmpty()) {
        frmConversor().MensagemFinal(QStringLiteral("Não definiu os Dados de SQL"), JanelaConversor::Icone::Erro);
        return false;
    }
    return AbreDestinoComando(ligacao, tempoComando, tempoLigacao);
}

// Null columns become empty cells and empty arguments.
QString Texto(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The stock-only types that an invoice's product lines use: "Z" + the last two
// characters of a client type (letra "C"), "W" + those of a supplier type ("F").
void CriaTiposComplementares(Ligacao &ligacao, const QString &prefixo, const QString &letra)
{
    // Selects the distinct product-line types that start with prefixo and whose characters 2–3,
    // after letra, name a TabTipoMov type. For example, with prefixo "Z" and letra "C", the line
    // type "Z05" joins the client type "C05".
    const Dialecto &d = ligacao.dialecto();
    // The join goes through the dialect: on SQLite 'C' + '05' is the number 5.
    const QString sql =
        QStringLiteral("Select distinct movproduto.tipo,TabTipoMov.Descricao,movproduto.Aplic,movproduto.AfectaStk,"
                       "movproduto.AfectaCli,movproduto.AfectaFor from movproduto Inner join TabTipoMov on "
                       "TabTipoMov.codigo=")
        + d.Concatena(Dialecto::Literal(letra), QStringLiteral("substring(Movproduto.Tipo,2,2)"))
        + QStringLiteral(" where ") + d.ComColacao(QStringLiteral("substring(movproduto.tipo,1,1)"))
        + QStringLiteral("=") + Dialecto::Literal(prefixo)
        + QStringLiteral(" order by movproduto.tipo");
    Registos r;
    r.Abre(ligacao, sql);
    // Each row goes to CriaTipoMovimento with letra plus the last two characters ("C05" for
    // "Z05"), the line type itself, its description, module "ST", its AfectaStk, and "NA" for the
    // other four effects.
    const QString na = QStringLiteral("NA");
    while (!r.Fim()) {
        const QString tipo = Texto(r.Valor(QStringLiteral("tipo")));
        CriaTipoMovimento(ligacao, letra + tipo.right(2), tipo, Texto(r.Valor(QStringLiteral("Descricao"))),
                          QStringLiteral("ST"), Texto(r.Valor(QStringLiteral("AfectaStk"))), na, na, na, na, 0);
        r.MoveSeguinte();
    }
    r.Fecha();
}

// Counts one table's rows of a type. The code is written into the SQL as a dialect literal rather
// than bound as a parameter.
qint64 ContaMovimentos(Ligacao &ligacao, const QString &tabela, const QString &codigo)
{
    return LeValorSQL(ligacao,
                      QStringLiteral("Select Count(*) as MValor from ") + tabela + QStringLiteral(" where Tipo=")
                          + Dialecto::Literal(codigo),
                      QStringLiteral("MValor"), true)
        .toLongLong();
}

void ListaTiposMovimento(Ligacao &ligacao)
{
    JanelaConversor &j = frmConversor();

    // An empty table would make the bar's maximum 0, which Qt shows as busy.
    const int32_t tipos = ContaRegistos(ligacao, QStringLiteral("TabTipoMov"), QString());
    j.DefineMaximoBarra(tipos > 0 ? tipos : 1);
    j.DefineValorBarra(0);

    j.LimpaTiposMov();
    // The type the label named is no longer a row of the list (perhaps not of this database).
    j.DefineTipoMovimento(QStringLiteral("..............."));

    Registos r;
    // Ordered by module and then code, so the list comes out grouped by module.
    r.Abre(ligacao, QStringLiteral("Select * from TabTipoMov Order by Modulo,Codigo"));
    while (!r.Fim()) {
        // The bar moves one step per type against the count set above, and ProcessaEventos lets
        // the window repaint during the long pass.
        j.AvancaBarra();
        j.ProcessaEventos();

        const QString codigo = Texto(r.Valor(QStringLiteral("Codigo")));
        // Five Count queries are run for each type, four summed as third-party movements and one
        // for products.
        const qint64 terceiros = ContaMovimentos(ligacao, QStringLiteral("MovCliente"), codigo)
                                 + ContaMovimentos(ligacao, QStringLiteral("MovFornece"), codigo)
                                 + ContaMovimentos(ligacao, QStringLiteral("MovBanco"), codigo)
                                 + ContaMovimentos(ligacao, QStringLiteral("MovCaixa"), codigo);
        const qint64 produtos = ContaMovimentos(ligacao, QStringLiteral("MovProduto"), codigo);

        // A type that no movement table uses is left out of the list altogether.
        if (terceiros + produtos > 0) {
            j.AdicionaLinhaTiposMov({codigo, Texto(r.Valor(QStringLiteral("Descricao"))),
                                     Texto(r.Valor(QStringLiteral("Modulo"))),
                                     Texto(r.Valor(QStringLiteral("AfectaIva"))),
                                     Texto(r.Valor(QStringLiteral("AfectaCli"))),
                                     Texto(r.Valor(QStringLiteral("AfectaFor"))),
                                     Texto(r.Valor(QStringLiteral("AfectaStk"))),
                                     Texto(r.Valor(QStringLiteral("AfectaBan"))),
                                     Texto(r.Valor(QStringLiteral("AfectaCaixa"))), QString::number(terceiros),
                                     QString::number(produtos)});
        }
        r.MoveSeguinte();
    }
    r.Fecha();
}

// Which module changes a type may take; the message when refused, or "".
QString RecusaMudancaModulo(const QString &antigo, const QString &novo)
{
    // Rules: CL and FC may only swap with each other, FO and FF likewise, and ST, BA and CA may
    // never change. Any other old module may become anything. For example, "CL" to "FO" returns
    // "Não pode Alterar o Módulo CL para FO".
    const QString prefixo = QStringLiteral("Não pode Alterar o Módulo ");
    if (antigo == QLatin1String("ST"))
        return prefixo + QStringLiteral("ST para outro Módulo");
    if (antigo == QLatin1String("CL") && novo != QLatin1String("FC"))
        return prefixo + QStringLiteral("CL para ") + novo;
    if (antigo == QLatin1String("FC") && novo != QLatin1String("CL"))
        return prefixo + QStringLiteral("FC para ") + novo;
    if (antigo == QLatin1String("FO") && novo != QLatin1String("FF"))
        return prefixo + QStringLiteral("FO para ") + novo;
    if (antigo == QLatin1String("FF") && novo != QLatin1String("FO"))
        return prefixo + QStringLiteral("FF para ") + novo;
    if (antigo == QLatin1String("BA"))
        return prefixo + QStringLiteral("BA");
    if (antigo == QLatin1String("CA"))
        return prefixo + QStringLiteral("CA");
    return {};
}

// A module of product lines needs product movements, and product movements need one.
QString RecusaHistoricoProdutos(const QString &modulo, qint64 movimentosProdutos)
{
    // FF, FC and ST are the product modules. A product module with no product movements is
    // refused, and so is any other module when the type already has product movements. For
    // example, "CL" with 3 product movements gets the second message.
    const bool moduloDeProdutos = modulo == QLatin1String("FF") || modulo == QLatin1String("FC")
                                  || modulo == QLatin1String("ST");
    if (movimentosProdutos < 1 && moduloDeProdutos)
        return QStringLiteral("O Módulo não pode ser Fact. de Clientes ou Fact. de Fornecedores ou Stocks.\n"
                              "Porque não tem movimentos no histórico de Produtos.");
    if (movimentosProdutos >= 1 && !moduloDeProdutos)
        return QStringLiteral("O Módulo tem que ser Fact. de Clientes ou Fact. de Fornecedores ou Stocks.\n"
                              "Porque já tem movimentos no histórico de Produtos.");
    return {};
}

} // namespace

void CarregaTiposMovimento()
{
    const RelatorioComando relatorio(QStringLiteral("Passo 4"));
    Ligacao ligacao;
    if (!AbreDestino(ligacao, 120, 60))
        return;
    try {
        // The complementary types are created before the list is built, so the same pass lists and
        // counts them along with the rest.
        CriaTiposComplementares(ligacao, QStringLiteral("Z"), QStringLiteral("C"));
        CriaTiposComplementares(ligacao, QStringLiteral("W"), QStringLiteral("F"));
        ListaTiposMovimento(ligacao);
        ligacao.Fecha();
    } catch (const std::exception &e) {
        ligacao.Fecha(); // the types created so far stay
        TerminaComErro(e);
    }
}

void MostraTipoMovimento(int linha)
{
    JanelaConversor &j = frmConversor();
    // An empty list or an out-of-range row leaves the label and the keys as they were.
    if (j.NumeroLinhasTiposMov() == 0 || linha < 0 || linha >= j.NumeroLinhasTiposMov())
        return;
    j.DefineTipoMovimento(j.TextoTiposMov(linha, ColCodigo) + QStringLiteral(" - ")
                          + j.TextoTiposMov(linha, ColDescricao));
    // The selector comes from the column's offset from ColModulo. For example, ColAfectaFor (5)
    // gives index 3, which is Sel::AfectaFor.
    for (int c = ColModulo; c <= ColAfectaCaixa; ++c)
        j.DefineChave(SeleccionadorDaColuna[c - ColModulo], j.TextoTiposMov(linha, c));
}

void ActualizaTipoMovimento()
{
    JanelaConversor &j = frmConversor();
    // With nothing listed, the command returns before its report is created.
    if (j.NumeroLinhasTiposMov() == 0)
        return;
    const RelatorioComando relatorio(QStringLiteral("Passo 4, Actualizar Tipo Movimento"));

    Ligacao ligacao;
    bool espera = false;
    try {
        const int linha = j.LinhaSeleccionadaTiposMov();
        // A missing selection is thrown as an error so that it ends through TerminaComErro like
        // any other failure.
        if (linha < 0 || linha >= j.NumeroLinhasTiposMov())
            throw ErroBD(91, QStringLiteral("Não seleccionou nenhum tipo de movimento na lista."));

        const QString codigo = j.TextoTiposMov(linha, ColCodigo);
        // The product count is the one read when the list was built. Trimmed text that is not
        // numeric reads as 0.
        const qint64 movimentosProdutos = j.TextoTiposMov(linha, ColMovProdutos).trimmed().toLongLong();
        const QString modulo = j.Chave(Sel::Modulo);
        // AfectaIva is stored as an integer, and text that is not numeric becomes 0; the row later
        // shows that number rather than what was typed.
        const int afectaIva = j.Chave(Sel::AfectaIva).trimmed().toInt();
        const QString afectaCli = j.Chave(Sel::AfectaCli);
        const QString afectaFor = j.Chave(Sel::AfectaFor);
        QString afectaStk = j.Chave(Sel::AfectaStk);
        const QString afectaBan = j.Chave(Sel::AfectaBan);
        const QString afectaCaixa = j.Chave(Sel::AfectaCaixa);

        const QString moduloAntigo = j.TextoTiposMov(linha, ColModulo);
        // The module-change rules apply only when the module changes, whereas the product-history
        // rule is checked on every update.
        if (modulo != moduloAntigo) {
            const QString recusa = RecusaMudancaModulo(moduloAntigo, modulo);
            if (!recusa.isEmpty()) {
                TerminaAntesDoInicio(recusa, JanelaConversor::Icone::Exclamacao);
                return;
            }
        }
        const QString recusa = RecusaHistoricoProdutos(modulo, movimentosProdutos);
        if (!recusa.isEmpty()) {
            TerminaAntesDoInicio(recusa, JanelaConversor::Icone::Nenhum);
            return;
        }

        // Modules without stock.
        if (modulo == QLatin1String("FO") || modulo == QLatin1String("CL") || modulo == QLatin1String("BA")
            || modulo == QLatin1String("CA")) {
            afectaStk = QStringLiteral("NA");
            j.DefineChave(Sel::AfectaStk, afectaStk);
        }

        // The connection opens only after every check has passed, so a refused change never
        // touches the database. The longer time-outs (600 s, 120 s) allow for the table-wide
        // updates below.
        if (!AbreDestino(ligacao, 600, 120))
            return;
        // The transaction is begun before the cursor changes and before any statement runs, so the
        // catch can undo everything.
        ligacao.IniciaTransaccao();
        j.CursorEspera(true);
        espera = true;

        const Dialecto &d = ligacao.dialecto();
        ligacao.Executa(QStringLiteral("Update TabTipoMov set Modulo=?, AfectaIva=?, AfectaCli=?, AfectaFor=?, "
                                       "AfectaStk=?, AfectaBan=?, AfectaCaixa=? where Codigo=?"),
                        {modulo, afectaIva, afectaCli, afectaFor, afectaStk, afectaBan, afectaCaixa, codigo});
        // The movement tables carry their own copy of the module and effect. MovBanco and MovCaixa
        // take only the effect, and MovProduto takes the module as Aplic.
        ligacao.Executa(QStringLiteral("Update MovCliente set Modulo=?, Afecta=? where Tipo=?"),
                        {modulo, afectaCli, codigo});
        ligacao.Executa(QStringLiteral("Update MovFornece set Modulo=?, Afecta=? where Tipo=?"),
                        {modulo, afectaFor, codigo});
        ligacao.Executa(QStringLiteral("Update MovBanco set Afecta=? where Tipo=?"), {afectaBan, codigo});
        ligacao.Executa(QStringLiteral("Update MovCaixa set Afecta=? where Tipo=?"), {afectaCaixa, codigo});
        ligacao.Executa(QStringLiteral("Update MovProduto set Aplic=?, AfectaCli=?, AfectaFor=?, AfectaStk=? "
                                       "where Tipo=?"),
                        {modulo, afectaCli, afectaFor, afectaStk, codigo});
        // Sinal is recomputed across all of MovProduto, not only for this type: "NA" gives 0, an
        // effect ending in '+' gives 1 and one ending in '-' gives -1. Any other value keeps its
        // Sinal.
        ligacao.Executa(QStringLiteral("Update MovProduto set Sinal=0 where afectastk='NA'"));
        ligacao.Executa(QStringLiteral("Update MovProduto set Sinal=1 where ")
                        + d.ComColacao(d.Right(QStringLiteral("afectastk"), 1)) + QStringLiteral("='+'"));
        ligacao.Executa(QStringLiteral("Update MovProduto set Sinal=-1 where ")
                        + d.ComColacao(d.Right(QStringLiteral("afectastk"), 1)) + QStringLiteral("='-'"));

        // The row is refreshed only after the commit, so the list never shows a change that was
        // not stored.
        ligacao.ConfirmaTransaccao();
        j.CursorEspera(false);
        espera = false;

        // The row takes the values as written, including an AfectaStk forced to "NA" and the
        // normalised AfectaIva.
        j.DefineTextoTiposMov(linha, ColModulo, modulo);
        j.DefineTextoTiposMov(linha, ColAfectaIva, QString::number(afectaIva));
        j.DefineTextoTiposMov(linha, ColAfectaCli, afectaCli);
        j.DefineTextoTiposMov(linha, ColAfectaFor, afectaFor);
        j.DefineTextoTiposMov(linha, ColAfectaStk, afectaStk);
        j.DefineTextoTiposMov(linha, ColAfectaBan, afectaBan);
        j.DefineTextoTiposMov(linha, ColAfectaCaixa, afectaCaixa);

        ligacao.Fecha();
        j.FocaTiposMov();
    } catch (const std::exception &e) {
        if (espera)
            j.CursorEspera(false);
        // Nothing of the nine statements stays.
        if (ligacao.EmTransaccao()) {
            // A rollback that fails with ErroBD is dropped, so the error that is reported is the
            // first one.
            try {
                ligacao.AnulaTransaccao();
            } catch (const ErroBD &) {
            }
        }
        ligacao.Fecha();
        TerminaComErro(e);
    }
}
