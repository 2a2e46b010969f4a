#include "allocations/ComandosAtribuicoes.h"

#include "allocations/Atribuicoes.h"
#include "common/RelatorioComando.h"
#include "common/Janela.h"
#include "common/Montante.h"
#include "db/Ligacao.h"
#include "db/Registos.h"
#include "exactlyonce/EmTransaccao.h"
#include "exactlyonce/LinhasPorConcluir.h"
#include "exactlyonce/TrabalhosForaConversao.h"

namespace {

using Terceiros = JanelaConversor::Terceiros;

// What differs between the clients' half of "Passo 6" and the suppliers' half.
struct Metade {
    Terceiros lado;
    QString tabela;
    QString cliFor;
    bool numeroFor;         // the suppliers' list shows the supplier's own number
    bool cedeEmTodos;       // "Todos" repaints the window after bringing each row into view
    QString verificar, actualizar; // the two commands, as the window names them
    TrabalhoFora trabalho;         // its reset, as a delete of Passo 3 names it
};

const Metade &Clientes()
{
    static const Metade m{Terceiros::Clientes, QStringLiteral("MovCliente"), QStringLiteral("C"), false, true,
                          QStringLiteral("Passo 6, Verificar (Clientes)"),
                          QStringLiteral("Passo 6, Z Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0"),
                          TrabalhoFora::SaldosClientes};
    return m;
}

const Metade &Fornecedores()
{
    static const Metade m{Terceiros::Fornecedores, QStringLiteral("MovFornece"), QStringLiteral("F"), true, false,
                          QStringLiteral("Passo 6, Verificar (Fornecedores)"),
                          QStringLiteral("Passo 6, X Actualizar Saldo Doc. quando Saldo=0 e Atribuido=0"),
                          TrabalhoFora::SaldosFornecedores};
    return m;
}

// Every document of the half that some movement type knows, with the sum of
// the allocations that name it on either side, computed by the database.
QString ConsultaDocumentos(const Dialecto &d, const Metade &m)
{
    const QString &t = m.tabela;
    const QString atribuido =
        QStringLiteral("(Select Sum(Avalor) from Atribui where CliFor='") + m.cliFor + QStringLiteral("' And Terceiro=")
        + t + QStringLiteral(".Codigo and ((Tipo0=") + t + QStringLiteral(".Tipo and Num0=") + t
        + QStringLiteral(".Numero and Data0=") + t + QStringLiteral(".Data) or (Tipo1=") + t
        + QStringLiteral(".Tipo and Num1=") + t + QStringLiteral(".Numero and Data1=") + t + QStringLiteral(".Data)) )");
    QString colunas;
    for (const char *c : {"NumRegisto", "Codigo", "Descricao", "Tipo", "Numero", "Data", "TotalDoc", "SaldoDoc"})
        colunas += t + QLatin1Char('.') + QLatin1String(c) + QStringLiteral(" as ") + QLatin1String(c) + QLatin1Char(',');
    if (m.numeroFor)
        colunas += t + QStringLiteral(".NumeroFor as NumeroFor,");
    return QStringLiteral("Select ") + colunas + QStringLiteral("TabTipoMov.Descricao as MTipoDescricao,")
           + d.IsNull(atribuido, QStringLiteral("0")) + QStringLiteral(" as MAtribuido from ") + t
           + QStringLiteral(" inner join TabTipoMov on TabTipoMov.Codigo=") + t + QStringLiteral(".Tipo where ") + t
           + QStringLiteral(".Afecta not in ('NA','S+','S-') order by ") + t + QStringLiteral(".Codigo,") + t
           + QStringLiteral(".Data,") + t + QStringLiteral(".Numero");
}

// A document the reset would give its balance back to: neither balance nor
// allocation, and a total.
bool ParaRepor(const Montante &total, const Montante &saldo, const Montante &atribuido)
{
    return saldo != total && total - saldo != atribuido && saldo == Montante() && atribuido == Montante();
}

// Whether, read afresh, some document of the half still waits for the reset.
bool HaParaRepor(Ligacao &ligacao, const Metade &m)
{
    Registos r;
    r.Abre(ligacao, ConsultaDocumentos(ligacao.dialecto(), m));
    for (; !r.Fim(); r.MoveSeguinte()) {
        const QVariant total = r.Valor(QStringLiteral("TotalDoc"));
        const QVariant saldo = r.Valor(QStringLiteral("SaldoDoc"));
        const QVariant atribuido = r.Valor(QStringLiteral("MAtribuido"));
        if (!total.isNull() && !saldo.isNull() && !atribuido.isNull()
            && ParaRepor(Montante::DeVariant(total), Montante::DeVariant(saldo), Montante::DeVariant(atribuido)))
            return true;
    }
    return false;
}

QString TextoMontante(const QVariant &v)
{
    return v.isNull() ? QString() : Montante::DeVariant(v).ParaTexto();
}

void VerificaAtribuicoes(const Metade &m)
{
    const RelatorioComando relatorio(m.verificar);
    JanelaConversor &j = frmConversor();
    Ligacao ligacao;
    if (!AbreDestinoAtribuicoes(ligacao))
        return;
    try {
        // The list is what "Z" acts on: not drawn from half-converted documents.
        if (!ExigeLinhasConcluidas(ligacao, m.verificar, ChaveTrabalho(m.trabalho))) {
            ligacao.Fecha();
            return;
        }
        j.CursorEspera(true);
        // Whether the reset would find a document to reset.
        bool paraRepor = false;
        j.LimpaAtribuicoes(m.lado);
        Registos r;
        r.Abre(ligacao, ConsultaDocumentos(ligacao.dialecto(), m));
        while (!r.Fim()) {
            const QVariant total = r.Valor(QStringLiteral("TotalDoc"));
            const QVariant saldo = r.Valor(QStringLiteral("SaldoDoc"));
            const QVariant atribuido = r.Valor(QStringLiteral("MAtribuido"));
            // Exact comparisons of the 4-decimal amounts (a sum on REAL columns read back at 4 decimals).
            if (!total.isNull() && !saldo.isNull() && !atribuido.isNull()) {
                const Montante t = Montante::DeVariant(total);
                const Montante s = Montante::DeVariant(saldo);
                const Montante a = Montante::DeVariant(atribuido);
                if (s != t && t - s != a) {
                    QStringList celulas{TextoCampo(r.Valor(QStringLiteral("NumRegisto"))),
                                        TextoCampo(r.Valor(QStringLiteral("Codigo"))),
                                        TextoCampo(r.Valor(QStringLiteral("Descricao"))),
                                        TextoCampo(r.Valor(QStringLiteral("Data"))),
                                        TextoCampo(r.Valor(QStringLiteral("Tipo"))),
                                        TextoCampo(r.Valor(QStringLiteral("MTipoDescricao"))),
                                        TextoCampo(r.Valor(QStringLiteral("Numero"))),
                                        TextoMontante(total),
                                        TextoMontante(saldo),
                                        TextoMontante(atribuido)};
                    if (m.numeroFor)
                        celulas << TextoCampo(r.Valor(QStringLiteral("NumeroFor")));
                    j.AdicionaLinhaAtribuicoes(m.lado, celulas);
                    paraRepor = paraRepor || ParaRepor(t, s, a);
                }
            }
            r.MoveSeguinte();
        }
        r.Fecha();
        // None left to reset: what a delete undid of the reset needs it no more.
        if (!paraRepor)
            TrabalhoConcluido(ligacao, m.trabalho);
        ligacao.Fecha();
        j.CursorEspera(false);
    } catch (const std::exception &e) {
        // The rows listed so far stay.
        ligacao.Fecha();
        j.CursorEspera(false);
        TerminaComErro(e);
    }
}

// A row whose balance and allocated sum both read 0: settled with no allocation behind it.
bool Qualifica(const JanelaConversor &j, Terceiros lado, int linha)
{
    return LidoComoZero(j.TextoAtribuicoes(lado, linha, ColunaAtrib::SaldoDoc))
           && LidoComoZero(j.TextoAtribuicoes(lado, linha, ColunaAtrib::Atribuido));
}

QVariant NumeroRegisto(const QString &celula)
{
    const Montante n = Montante::DeTexto(ParteNumerica(celula)).value_or(Montante());
    if (n.Unidades() % Montante::Escala == 0)
        return QVariant(static_cast<qlonglong>(n.Unidades() / Montante::Escala));
    return n.ParaVariant();
}

// Sets the row's document balance back to its total, on a connection of its
// own; whether it did (the connection opened). Marked with it, so that a delete
// of the document in Passo 3 knows the reset is undone.
bool RepoeSaldo(const Metade &m, int linha)
{
    JanelaConversor &j = frmConversor();
    Ligacao ligacao;
    if (!AbreDestinoAtribuicoes(ligacao))
        return false;
    const QVariant registo = NumeroRegisto(j.TextoAtribuicoes(m.lado, linha, ColunaAtrib::Registo));
    PreparaTrabalhosForaConversao(ligacao);
    EmTransaccao(ligacao, [&] {
        ligacao.Executa(QStringLiteral("Update ") + m.tabela + QStringLiteral(" set SaldoDoc=TotalDoc where NumRegisto=?"),
                        {registo});
        RegistaSaldoReposto(ligacao, m.tabela, registo);
    });
    j.DefineTextoAtribuicoes(m.lado, linha, ColunaAtrib::SaldoDoc,
                             j.TextoAtribuicoes(m.lado, linha, ColunaAtrib::TotalDoc));
    ligacao.Fecha();
    return true;
}

void ActualizaSaldoDoc(const Metade &m)
{
    const RelatorioComando relatorio(m.actualizar);
    JanelaConversor &j = frmConversor();
    const int linhas = j.NumeroLinhasAtribuicoes(m.lado);
    if (linhas == 0)
        return;
    try {
        // Each row opens its own connection, and says so when it does not open.
        if (Ligacao ligacao; AbreDestinoAtribuicoes(ligacao, true)) {
            const bool pode = ExigeLinhasConcluidas(ligacao, m.actualizar, ChaveTrabalho(m.trabalho));
            ligacao.Fecha();
            if (!pode)
                return;
        }
        // Ran to its end: every row that qualified reset, or the one chosen.
        bool concluido = true;
        if (!j.TodosAtribuicoes(m.lado)) {
            // With no row selected there is nothing to reset.
            const int linha = j.LinhaSeleccionadaAtribuicoes(m.lado);
            concluido = linha >= 0 && linha < linhas && Qualifica(j, m.lado, linha) && RepoeSaldo(m, linha);
        } else {
            for (int linha = 0; linha < linhas; ++linha) {
                if (!Qualifica(j, m.lado, linha))
                    continue;
                j.SeleccionaLinhaAtribuicoes(m.lado, linha);
                if (m.cedeEmTodos)
                    j.ProcessaEventos();
                if (!RepoeSaldo(m, linha))
                    concluido = false;
            }
        }
        // A list drawn before a delete, or one row of it, may leave documents
        // still to reset: the reset is done when none is left, read afresh.
        if (concluido) {
            Ligacao ligacao;
            if (AbreDestinoAtribuicoes(ligacao)) {
                if (!HaParaRepor(ligacao, m))
                    TrabalhoConcluido(ligacao, m.trabalho);
                ligacao.Fecha();
            }
        }
        j.FocaAtribuicoes(m.lado);
    } catch (const std::exception &e) {
        // The documents reset so far stay reset.
        TerminaComErro(e);
    }
}

} // namespace

void VerificaAtribuicoesClientes()
{
    VerificaAtribuicoes(Clientes());
}

void VerificaAtribuicoesFornecedores()
{
    VerificaAtribuicoes(Fornecedores());
}

void ActualizaSaldoDocClientes()
{
    ActualizaSaldoDoc(Clientes());
}

void ActualizaSaldoDocFornecedores()
{
    ActualizaSaldoDoc(Fornecedores());
}
